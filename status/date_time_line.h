#pragma once

#include "platform/locale/time_settings.h"

#include <QDateTime>
#include <QString>
#include <array>

// The Turkish day names, Monday first.
extern const std::array<QString, 7> DayNames;
// The Turkish month names in capitals, January first.
extern const std::array<QString, 12> MonthNames;

// The status line: "day MONTH year Dayname time", for instance
// "5 ARALIK 2024 Perşembe 14:03:07", the time written after the regional
// settings.
QString DateTimeLine(const QDateTime& now, const TimeSettings& settings);

// The line as a screen reader is told it, once a minute: without the
// seconds, so that nothing it says is out of date.
QString SpokenDateTimeLine(const QDateTime& now, const TimeSettings& settings);

// The time alone, as the regional settings write it.
QString LongTimeText(const QTime& time, const TimeSettings& settings);
