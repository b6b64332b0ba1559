#pragma once

#include <QByteArray>
#include <QString>

// The six regional settings the time text follows.
struct TimeSettings {
    // Between hours, minutes and seconds; ":" stands for one that is empty
    // or longer than one character.
    QString separator = QStringLiteral(":");
    bool leadingZero = false;                 // hours always with two digits
    bool clock24 = false;                     // else a 12-hour clock with a designator
    bool designatorFirst = false;             // the designator before the time
    QString morning = QStringLiteral("am");
    QString afternoon = QStringLiteral("pm");

    bool operator==(const TimeSettings&) const = default;
};

// Derives the settings from the C library's LC_TIME items: the time format
// (T_FMT), the 12-hour format (T_FMT_AMPM) and the AM and PM strings, all
// in UTF-8. What they do not give keeps the fall-back above.
TimeSettings timeSettingsFromFormats(const QByteArray& timeFormat, const QByteArray& amPmFormat,
                                     const QByteArray& am, const QByteArray& pm);

// The settings of the process's current LC_TIME locale.
TimeSettings readTimeSettings();
// The settings of a named locale ("tr_TR.UTF-8"); the fall-backs when the
// locale is not installed.
TimeSettings readTimeSettings(const char* localeName);
