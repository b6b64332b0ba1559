/*
 * Derives clock settings by picking apart a strftime format rather than formatting a sample time.
 * Both readers fetch four locale strings and pass them on. Composites are unfolded first, since
 * the search matches single letters; the hour conversion is then found, and the minutes and the
 * designator are judged by their place relative to it.
 */
#include "platform/locale/time_settings.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace {

// Expands the composite conversions to the ones they stand for.
QByteArray expand(QByteArray format, const QByteArray& amPmFormat)
{
    // The 12-hour format put in for %r may itself hold %T or %R, which only a later pass reaches;
    // the fixed count ends the loop even if it holds %r.
    for (int pass = 0; pass < 3; ++pass) {
        format.replace("%T", "%H:%M:%S");
        format.replace("%R", "%H:%M");
        format.replace("%r", amPmFormat.isEmpty() ? QByteArray("%I:%M:%S %p") : amPmFormat);
        format.replace("%X", "%H:%M:%S");
    }
    return format;
}

struct Conversion {
    qsizetype at = -1;     // where the conversion starts
    qsizetype end = -1;    // just past it
    char letter = 0;       // the conversion letter
    bool noPadding = false;
};

// The next conversion of `letters` at or after `from`, with glibc's flags
// ("-", "_", "0", "^", "#") and the E and O modifiers taken into account.
Conversion find(const QByteArray& format, const char* letters, qsizetype from = 0)
{
    for (qsizetype i = format.indexOf('%', from); i >= 0 && i + 1 < format.size(); i = format.indexOf('%', i + 2)) {
        qsizetype j = i + 1;
        bool noPadding = false;
        while (j < format.size() && QByteArray("-_0^#").contains(format[j])) {
            // An underscore pads with a space, so it rules out a leading zero as the hyphen does.
            noPadding |= format[j] == '-' || format[j] == '_';
            ++j;
        }
        while (j < format.size() && (format[j] == 'E' || format[j] == 'O'))
            ++j;
        if (j < format.size() && QByteArray(letters).contains(format[j]))
            return {i, j + 1, format[j], noPadding};
        if (format[i + 1] == '%')
            ++i;  // "%%" is a plain per cent sign
    }
    return {};
}

}  // namespace

TimeSettings timeSettingsFromFormats(const QByteArray& timeFormat, const QByteArray& amPmFormat,
                                     const QByteArray& am, const QByteArray& pm)
{
    TimeSettings settings;
    const QByteArray format = expand(timeFormat, amPmFormat);
    const Conversion hours = find(format, "HIkl");
    if (hours.at < 0)
        return settings;
    settings.clock24 = hours.letter == 'H' || hours.letter == 'k';
    settings.leadingZero = (hours.letter == 'H' || hours.letter == 'I') && !hours.noPadding;

    // In "%H.%M" the hours end at 2 and the minutes start at 3, which leaves "." between them;
    // without minutes, at is -1 and the colon stays.
    const Conversion minutes = find(format, "M", hours.end);
    if (minutes.at >= hours.end)
        settings.separator = QString::fromUtf8(format.mid(hours.end, minutes.at - hours.end));
    if (!settings.clock24) {
        // Searched from the start, as it may come first: in "%p %I:%M" it is at 0 and the hours at
        // 3.
        const Conversion designator = find(format, "pP");
        settings.designatorFirst = designator.at >= 0 && designator.at < hours.at;
        if (!am.isEmpty())
            settings.morning = QString::fromUtf8(am);
        if (!pm.isEmpty())
            settings.afternoon = QString::fromUtf8(pm);
    }
    return settings;
}

TimeSettings readTimeSettings()
{
    return timeSettingsFromFormats(nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM), nl_langinfo(AM_STR),
                                   nl_langinfo(PM_STR));
}

TimeSettings readTimeSettings(const char* localeName)
{
    const locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, localeName, static_cast<locale_t>(0));
    if (!locale)
        return {};
    const TimeSettings settings =
        timeSettingsFromFormats(nl_langinfo_l(T_FMT, locale), nl_langinfo_l(T_FMT_AMPM, locale),
                                nl_langinfo_l(AM_STR, locale), nl_langinfo_l(PM_STR, locale));
    // Freed only now, as the langinfo strings belong to the locale; the settings hold copies.
    freelocale(locale);
    return settings;
}
