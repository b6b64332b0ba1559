#include "platform/toolkit/tfilelistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "ui/main_window/unit1.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/form_fixture.h"
#include "ui/help/tform3.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

class TstHelpWindow : public QObject {
    Q_OBJECT

private slots:
    void address_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("address");
        QTest::newRow("ordinary") << "/home/ali/Müzik" << "/home/ali/Müzik/yardim/yardim.htm";
        QTest::newRow("root") << "/" << "//yardim/yardim.htm";
        QTest::newRow("Turkish letters") << "/home/şükrü/Şarkılar ğİı" << "/home/şükrü/Şarkılar ğİı/yardim/yardim.htm";
    }
    void address()
    {
        QFETCH(QString, directory);
        QFETCH(QString, address);
        QCOMPARE(helpPageAddress(directory), address);
    }

    // The page below the directory the program was started in is requested
    // once, when the window is created; a later change of the current
    // directory changes nothing.
    void requestsThePageOnceFromTheStartDirectory()
    {
        QTemporaryDir started;
        QDir(started.path()).mkpath("yardim");
        fixtures::writeFile(started.path() + "/yardim", "yardim.htm", "<html><body><a href='iki.htm'>iki</a></body></html>");
        fixtures::writeFile(started.path() + "/yardim", "iki.htm", "<html><body>ikinci sayfa</body></html>");
        const QString before = QDir::currentPath();
        QDir::setCurrent(started.path());
        TForm3 help;
        QDir::setCurrent(before);
        QCOMPARE(help.FileListBox1->Directory(), QDir(started.path()).canonicalPath());
        QVERIFY(!help.isVisible());
        QCOMPARE(help.WebBrowser1->source().toLocalFile(),
                 QDir(started.path()).canonicalPath() + "/yardim/yardim.htm");

        // The user follows a link; showing the window again keeps that page.
        help.WebBrowser1->setSource(QUrl("iki.htm"));
        QVERIFY(help.WebBrowser1->toPlainText().contains("ikinci sayfa"));
        FormFixture fixture;
        Form3 = &help;
        QSignalSpy loads(help.WebBrowser1, &QTextBrowser::sourceChanged);
        fixture.click(fixture.form().SpeedButton10);
        fixture.click(fixture.form().SpeedButton10);
        Form3 = nullptr;
        QVERIFY(help.isVisible());
        QCOMPARE(loads.size(), 0);
        QVERIFY(help.WebBrowser1->toPlainText().contains("ikinci sayfa"));
        QCOMPARE(QApplication::topLevelWidgets().count(&help), 1);
        help.close();
        QVERIFY(!help.isVisible());
    }

    // The help page that ships with the program loads, and every picture
    // it shows is there.
    void shippedPageIsComplete()
    {
        const QString folder = QStringLiteral(EZGILIK_SOURCE_DIR) + "/yardim";
        QFile page(folder + "/yardim.htm");
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        QVERIFY(html.contains("SoundFont"));
        QVERIFY(html.contains("fluid-soundfont-gm"));
        for (const char* hint : {"Oynat", "Bekle", "Önceki Parça", "Sonraki Parça", "Durdur", "Parça Ekle",
                                    "Parça Çıkart", "Hepsini Temizle", "Müzik Listesini Kaydet",
                                    "Müzik Listesini Aç", "Yardım Dosyası", "info", "çıkış", "Volume"})
            QVERIFY2(html.contains(QString::fromUtf8(hint)), hint);
        const QRegularExpression image("src=\"([^\"]+)\"");
        for (const QRegularExpressionMatch& m : image.globalMatch(html))
            QVERIFY2(QFile::exists(folder + "/" + m.captured(1)), qPrintable(m.captured(1)));

        const QString before = QDir::currentPath();
        QDir::setCurrent(EZGILIK_SOURCE_DIR);
        TForm3 help;
        QDir::setCurrent(before);
        QCOMPARE(help.WebBrowser1->documentTitle(), QString("Ezgilik Yardım"));
    }
};

QTEST_MAIN(TstHelpWindow)
#include "tst_help_window.moc"
