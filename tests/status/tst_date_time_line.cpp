/*
 * Checks the date and time line of the status bar: its wording for given settings, how those
 * settings come from format strings and installed locales, and how the window and the bar treat
 * the text. The table-driven slots take their rows from the _data slot of the same name. The
 * locale change is tested on a whole window through FormFixture, with LC_TIME altered in the
 * process environment, and repainting on a bare status bar.
 */
#include "platform/locale/time_settings.h"
#include "platform/toolkit/tstatusbar.h"
#include "status/date_time_line.h"
#include "tests/support/form_fixture.h"

#include <QCoreApplication>

#include <QRegularExpression>
#include <QTest>

namespace {

TimeSettings clock24()
{
    TimeSettings s;
    s.clock24 = true;
    s.leadingZero = true;
    return s;
}

TimeSettings clock12(bool designatorFirst, QString separator = ":")
{
    TimeSettings s;
    s.designatorFirst = designatorFirst;
    s.separator = separator;
    s.morning = "ÖÖ";
    s.afternoon = "ÖS";
    return s;
}

}  // namespace

// Test columns hold their values as QVariant, so addColumn and QFETCH need the type declared as a
// metatype, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TimeSettings)

class TstDateTimeLine : public QObject {
    Q_OBJECT

private slots:
    void line_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<TimeSettings>("settings");
        QTest::addColumn<QString>("line");
        const QDate thursday(2024, 12, 5);
        QTest::newRow("day without leading zero, 24 hours")
            << QDateTime(thursday, QTime(14, 3, 7)) << clock24() << "5 ARALIK 2024 Perşembe 14:03:07";
        QTest::newRow("Sunday") << QDateTime(QDate(2024, 12, 1), QTime(9, 0, 0)) << clock24()
                                << "1 ARALIK 2024 Pazar 09:00:00";
        QTest::newRow("Monday, two-digit day") << QDateTime(QDate(2025, 2, 10), QTime(23, 59, 59)) << clock24()
                                               << "10 ŞUBAT 2025 Pazartesi 23:59:59";
        // Hours 0 and 12 both read 12 on a 12-hour clock; only the designator tells 00:30 (ÖÖ)
        // from 12:30 (ÖS).
        QTest::newRow("00:30 on a 12-hour clock")
            << QDateTime(thursday, QTime(0, 30, 0)) << clock12(false) << "5 ARALIK 2024 Perşembe 12:30:00 ÖÖ";
        QTest::newRow("12:30 on a 12-hour clock")
            << QDateTime(thursday, QTime(12, 30, 0)) << clock12(false) << "5 ARALIK 2024 Perşembe 12:30:00 ÖS";
        QTest::newRow("designator before, no leading zero")
            << QDateTime(thursday, QTime(21, 5, 9)) << clock12(true) << "5 ARALIK 2024 Perşembe ÖS 9:05:09";
        // A separator counts only when it is exactly one character long. The three characters
        // given here must give way to a colon, so 08:05:09 is expected as 8:05:09.
        QTest::newRow("separator longer than one character")
            << QDateTime(thursday, QTime(8, 5, 9)) << clock12(false, " h ") << "5 ARALIK 2024 Perşembe 8:05:09 ÖÖ";
        QTest::newRow("one-character separator")
            << QDateTime(QDate(2024, 8, 31), QTime(8, 5, 9)) << clock12(false, ".")
            << "31 AĞUSTOS 2024 Cumartesi 8.05.09 ÖÖ";
        // Default settings must still give a full line: a 12-hour clock, no leading zero, colons
        // and a lowercase designator, so 13:00 reads 1:00:00 pm.
        QTest::newRow("fall-backs") << QDateTime(QDate(2024, 4, 23), QTime(13, 0, 0)) << TimeSettings()
                                    << "23 NİSAN 2024 Salı 1:00:00 pm";
    }
    void line()
    {
        QFETCH(QDateTime, when);
        QFETCH(TimeSettings, settings);
        QFETCH(QString, line);
        QCOMPARE(DateTimeLine(when, settings), line);
        // What a screen reader is told is the line to the minute: the same
        // without the seconds and their separator.
        const QString separator = settings.separator.size() == 1 ? settings.separator : QStringLiteral(":");
        // The separator is one character by now, so this part is three characters long, the count
        // that replace removes below. For 14:03:07 it is :07, which leaves 14:03; a designator
        // after the seconds stays in place.
        const QString seconds = separator + QStringLiteral("%1").arg(when.time().second(), 2, 10, QLatin1Char('0'));
        QCOMPARE(SpokenDateTimeLine(when, settings), QString(line).replace(line.lastIndexOf(seconds), 3, QString()));
    }

    void settingsFromFormats_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("noon");  // 12:05:09 written with the settings
        QTest::addColumn<QString>("night");  // 00:05:09
        QTest::newRow("%T") << QByteArray("%T") << "12:05:09" << "00:05:09";
        QTest::newRow("%r") << QByteArray("%r") << "12:05:09 PM" << "12:05:09 AM";
        QTest::newRow("%k, no padding") << QByteArray("%k.%M.%S") << "12.05.09" << "0.05.09";
        QTest::newRow("%p first") << QByteArray("%p %I:%M:%S") << "PM 12:05:09" << "AM 12:05:09";
        QTest::newRow("%-I") << QByteArray("%-I:%M:%S %p") << "12:05:09 PM" << "12:05:09 AM";
        QTest::newRow("no hours at all") << QByteArray("%M") << "12:05:09 PM" << "12:05:09 AM";
    }
    void settingsFromFormats()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, noon);
        QFETCH(QString, night);
        TimeSettings s = timeSettingsFromFormats(format, "%I:%M:%S %p", "AM", "PM");
        // With the fallback format and both designators empty, the time must come out with the
        // built-in lowercase am and pm.
        if (format == "%M")
            s = timeSettingsFromFormats(format, "", "", "");
        QCOMPARE(LongTimeText(QTime(12, 5, 9), s), format == "%M" ? QString("12:05:09 pm") : noon);
        QCOMPARE(LongTimeText(QTime(0, 5, 9), s), format == "%M" ? QString("12:05:09 am") : night);
    }

    // Locales the test setup compiled (LOCPATH): a 24-hour and a 12-hour one.
    void settingsOfInstalledLocales()
    {
        const TimeSettings turkish = readTimeSettings("tr_TR.UTF-8");
        QVERIFY(turkish.clock24);
        QVERIFY(turkish.leadingZero);
        QCOMPARE(turkish.separator, QString(":"));
        const TimeSettings american = readTimeSettings("en_US.UTF-8");
        QVERIFY(!american.clock24);
        QVERIFY(american.leadingZero);
        QVERIFY(!american.designatorFirst);
        QCOMPARE(american.morning, QString("AM"));
        QCOMPARE(american.afternoon, QString("PM"));
        QCOMPARE(readTimeSettings("xx_NOWHERE.UTF-8"), TimeSettings());
    }

    // A change of the regional settings takes effect at the next tick after
    // Qt announces it.
    void localeChangeIsFollowed()
    {
        // LC_ALL takes precedence over LC_TIME, so it has to go before LC_TIME can choose the
        // locale. Both are settled before the window is built, which therefore starts on the
        // 24-hour clock.
        qunsetenv("LC_ALL");
        qputenv("LC_TIME", "tr_TR.UTF-8");
        FormFixture fixture;
        fixture.tick();
        const QRegularExpression twentyFourHour(" \\d\\d:\\d\\d:\\d\\d$");
        QVERIFY2(twentyFourHour.match(fixture.form().StatusBar1->SimpleText()).hasMatch(),
                 qPrintable(fixture.form().StatusBar1->SimpleText()));
        qputenv("LC_TIME", "en_US.UTF-8");
        // Changing the variable sends no event by itself. sendEvent delivers this one before it
        // returns, so the tick that follows already comes after the announcement.
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&fixture.form(), &change);
        fixture.tick();
        const QString line = fixture.form().StatusBar1->SimpleText();
        QVERIFY2(line.endsWith(" AM") || line.endsWith(" PM"), qPrintable(line));
        qunsetenv("LC_TIME");
    }

    void statusBarIgnoresEqualText()
    {
        TStatusBar bar;
        bar.resize(300, 19);
        bar.show();
        // A window that is not exposed gets no paint events, so a count of 0 would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        int paints = 0;
        struct Counter : QObject {
            int* paints;
            bool eventFilter(QObject*, QEvent* e) override
            {
                *paints += e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        counter.paints = &paints;
        bar.installEventFilter(&counter);
        bar.SetSimpleText("5 ARALIK 2024 Perşembe 14:03:07");
        // The first text has to cause a paint, which shows that the counter works. The count then
        // starts over, and the same text must leave it at 0 while qWait runs the event loop for
        // 100 ms.
        QTRY_VERIFY(paints > 0);
        paints = 0;
        bar.SetSimpleText("5 ARALIK 2024 Perşembe 14:03:07");
        QTest::qWait(100);
        QCOMPARE(paints, 0);
    }
};

QTEST_MAIN(TstDateTimeLine)
#include "tst_date_time_line.moc"
