/*
 * Builds the status texts from a moment and the regional time settings. The full line and the
 * spoken line share one private builder and differ in a single flag for the seconds. That builder
 * takes its clock part from the same private formatter the time-alone function uses, so the three
 * agree on hours, separator and designator. Nothing is kept between calls.
 */
#include "status/date_time_line.h"

const std::array<QString, 7> DayNames{
    QStringLiteral("Pazartesi"), QStringLiteral("Salı"),      QStringLiteral("Çarşamba"), QStringLiteral("Perşembe"),
    QStringLiteral("Cuma"),      QStringLiteral("Cumartesi"), QStringLiteral("Pazar"),
};

const std::array<QString, 12> MonthNames{
    QStringLiteral("OCAK"),   QStringLiteral("ŞUBAT"),   QStringLiteral("MART"),    QStringLiteral("NİSAN"),
    QStringLiteral("MAYIS"),  QStringLiteral("HAZİRAN"), QStringLiteral("TEMMUZ"),  QStringLiteral("AĞUSTOS"),
    QStringLiteral("EYLÜL"),  QStringLiteral("EKİM"),    QStringLiteral("KASIM"),   QStringLiteral("ARALIK"),
};

namespace {

// The time as the regional settings write it, with or without its seconds.
QString timeText(const QTime& time, const TimeSettings& settings, bool seconds)
{
    int hours = time.hour();
    // Hours 0 and 12 both leave remainder 0 and are written as 12: 00:05 gives 12:05, 13:05 gives
    // 1:05.
    if (!settings.clock24) {
        hours %= 12;
        if (hours == 0)
            hours = 12;
    }
    QString text = settings.leadingZero ? QStringLiteral("%1").arg(hours, 2, 10, QLatin1Char('0'))
                                        : QString::number(hours);
    // An empty or longer separator falls back to the colon.
    const QString separator = settings.separator.size() == 1 ? settings.separator : QStringLiteral(":");
    text += separator + QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
    if (seconds)
        text += separator + QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'));
    if (settings.clock24)
        return text;
    // Chosen from the unreduced hour, because `hours` has already lost its half of the day.
    const QString& designator = time.hour() < 12 ? settings.morning : settings.afternoon;
    return settings.designatorFirst ? designator + u' ' + text : text + u' ' + designator;
}

QString dateTimeLine(const QDateTime& now, const TimeSettings& settings, bool seconds)
{
    const QDate date = now.date();
    // Needs a valid date: an invalid one has month 0, and 0 - 1 as size_t lies far outside the
    // table.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(QString::number(date.day()), MonthNames[static_cast<size_t>(date.month() - 1)],
             QString::number(date.year()), DayNames[static_cast<size_t>(date.dayOfWeek() - 1)],
             timeText(now.time(), settings, seconds));
}

}  // namespace

QString LongTimeText(const QTime& time, const TimeSettings& settings)
{
    return timeText(time, settings, true);
}

QString DateTimeLine(const QDateTime& now, const TimeSettings& settings)
{
    return dateTimeLine(now, settings, true);
}

QString SpokenDateTimeLine(const QDateTime& now, const TimeSettings& settings)
{
    return dateTimeLine(now, settings, false);
}
