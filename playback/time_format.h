#pragma once

#include <QString>
#include <cstdint>

// Minutes and seconds of a time in milliseconds: "mm:ss", each part at least
// two characters; no cap at 99 minutes; negative parts keep their sign.
QString FormatMinSec(std::int32_t milliseconds);

// The first whole character of a text (a letter with its marks, or a
// character outside the 16-bit range), empty for an empty text.
QString firstCharacter(const QString& text);
