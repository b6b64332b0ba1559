// Files handed to the window from outside: the command line and drops on
// the playlist.

#include "app/command_line.h"
#include "app/project2.h"
#include "platform/toolkit/tlabel.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/form_fixture.h"
#include "ui/main_window/unit1.h"

#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TstOpenFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Audio files are appended in order after what the list holds and the
    // first of them plays; a playlist file among them replaces the list as
    // the open button does, and the first entry added then is its first.
    void openAppendsAndPlaysTheFirstAdded_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("played");
        const QString list = fixtures::writeFile(dir_.path(), "liste.ml", "/n/x.mp3\r\n/n/y.mp3\r\n");
        QTest::newRow("audio files") << QStringList{"/m/b.mp3", "/m/c.wav"}
                                     << QStringList{"/m/a.mp3", "/m/b.mp3", "/m/c.wav"} << "/m/b.mp3";
        QTest::newRow("a playlist file") << QStringList{list} << QStringList{"/n/x.mp3", "/n/y.mp3"} << "/n/x.mp3";
        QTest::newRow("a playlist file, then audio")
            << QStringList{"/m/b.mp3", list, "/m/c.mid"} << QStringList{"/n/x.mp3", "/n/y.mp3", "/m/c.mid"}
            << "/n/x.mp3";
        // A folder becomes its playable files, another player's list its
        // entries, added as files are.
        const QString album = dir_.path() + "/albüm";
        QDir().mkpath(album + "/CD2");
        for (const char* name : {"10.mp3", "2.mp3", "kapak.jpg", ".gizli.mp3", "CD2/1.flac"})
            fixtures::writeFile(album, name, "x");
        const QString m3u = fixtures::writeFile(dir_.path(), "liste.m3u", "#EXTM3U\r\n#EXTINF:1,X\r\nalbüm/2.mp3\r\n");
        QTest::newRow("a folder and a list")
            << QStringList{album, m3u}
            << QStringList{"/m/a.mp3", album + "/2.mp3", album + "/10.mp3", album + "/CD2/1.flac", album + "/2.mp3"}
            << album + "/2.mp3";
        // A CUE sheet becomes its album's tracks.
        const QString sheet = fixtures::writeFile(
            dir_.path(), "konser.cue",
            "FILE \"konser.flac\" WAVE\r\n TRACK 01 AUDIO\r\n  INDEX 01 00:00:00\r\n"
            " TRACK 02 AUDIO\r\n  INDEX 01 01:00:00\r\n");
        QTest::newRow("a CUE sheet") << QStringList{sheet} << QStringList{"/m/a.mp3", sheet + "#1", sheet + "#2"}
                                     << sheet + "#1";
    }
    void openAppendsAndPlaysTheFirstAdded()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, entries);
        QFETCH(QString, played);
        FormFixture fixture;
        fixture.addEntries({"/m/a.mp3"});
        fixture.form().OpenFiles(files, true);
        fixture.waitForReading();
        QCOMPARE(fixture.entries(), entries);
        QCOMPARE(fixture.media().openFile, played);
        QCOMPARE(PlayState, Playing);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    // An album's audio file, given alone, becomes the tracks that a sheet
    // beside it gives of it, through the add dialog as through a handover:
    // a sheet named after the file, or any other sheet of the folder that
    // names it; of a sheet over two files, only the file's own tracks.
    void anAlbumsFileComesAsTheTracksOfItsSheet_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("entries");
        const QString dir = dir_.path() + "/beside";
        QDir().mkpath(dir);
        const QString named = fixtures::writeFile(dir, "Konser.cue",
                                                  "FILE \"Konser.flac\" WAVE\r\n TRACK 01 AUDIO\r\n  INDEX 01 00:00:00\r\n"
                                                  " TRACK 02 AUDIO\r\n  INDEX 01 01:00:00\r\n");
        const QString two = fixtures::writeFile(dir, "Opera.cue",
                                                "FILE \"Perde 1.wav\" WAVE\r\n TRACK 01 AUDIO\r\n  INDEX 01 00:00:00\r\n"
                                                "FILE \"Perde 2.wav\" WAVE\r\n TRACK 02 AUDIO\r\n  INDEX 01 00:00:00\r\n"
                                                " TRACK 03 AUDIO\r\n  INDEX 01 02:00:00\r\n");
        QTest::newRow("a sheet named after it") << dir + "/Konser.flac" << QStringList{named + "#1", named + "#2"};
        QTest::newRow("another sheet over two files")
            << dir + "/Perde 2.wav" << QStringList{two + "#2", two + "#3"};
        QTest::newRow("no sheet names it") << dir + "/Tek.flac" << QStringList{dir + "/Tek.flac"};
    }
    void anAlbumsFileComesAsTheTracksOfItsSheet()
    {
        QFETCH(QString, given);
        QFETCH(QStringList, entries);
        {
            FormFixture fixture;
            fixture.boxes().queueFileAnswer(given);
            fixture.click(fixture.form().SpeedButton4);
            QCOMPARE(fixture.entries(), entries);
        }
        FormFixture fixture;
        fixture.form().OpenFiles({given}, false);
        fixture.waitForReading();
        QCOMPARE(fixture.entries(), entries);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    // The add button reads the chosen file, its folder and the sheets
    // beside it aside (a share may stall): the click returns before they
    // are read, and the entry comes, selected, once they are. A sheet with
    // no track then shows its box and adds nothing.
    void theAddButtonReadsAside()
    {
        FormFixture fixture;
        fixture.addEntries({"/m/a.mp3"});
        fixture.tick();
        const QString file = dir_.path() + "/Tek.flac";
        fixture.boxes().queueFileAnswer(file);
        fixture.form().SpeedButton4->click();
        QVERIFY(fixture.form().Reading());
        QCOMPARE(fixture.entries(), QStringList{"/m/a.mp3"});
        fixture.waitForReading();
        QCOMPARE(fixture.entries(), (QStringList{"/m/a.mp3", file}));
        QCOMPARE(fixture.form().ListBox1->ItemIndex(), 1);

        fixture.boxes().queueFileAnswer(fixtures::writeFile(dir_.path(), "bos.cue", "REM sheet without tracks\r\n"));
        fixture.click(fixture.form().SpeedButton4);
        QCOMPARE(fixture.entries(), (QStringList{"/m/a.mp3", file}));
        const QStringList errors = fixture.boxes().errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains("CUE dosyasında çalınacak parça yok"), qPrintable(errors[0]));
    }

    // A file that cannot be played, a playlist file that cannot be read and
    // a CUE sheet with no track each show the buttons' box once; the rest
    // are still added.
    void failuresShowTheButtonsBoxOnce()
    {
        FormFixture fixture;
        fixture.media().failures["/m/bad.mp3"] = "\"/m/bad.mp3\" bozuk: deneme";
        const QString sheet = fixtures::writeFile(dir_.path(), "bos.cue", "REM sheet without tracks\r\n");
        fixture.form().OpenFiles({"/m/bad.mp3", dir_.path() + "/yok.ml", sheet, "/m/good.mp3"}, true);
        fixture.waitForReading();
        QCOMPARE(fixture.entries(), (QStringList{"/m/bad.mp3", "/m/good.mp3"}));
        const QStringList errors = fixture.boxes().errors();
        QCOMPARE(errors.size(), 3);
        QVERIFY2(errors[0].startsWith("Cannot open file"), qPrintable(errors[0]));
        QVERIFY2(errors[1].contains("CUE dosyasında çalınacak parça yok"), qPrintable(errors[1]));
        QVERIFY2(errors[2].contains("bozuk"), qPrintable(errors[2]));
        QCOMPARE(PlayState, Stopped);
    }

    // A command that comes while a handover is read wins over it: the
    // handed entries are added, and the first of them plays only when
    // nothing but a drop came after.
    void laterCommandsWinOverAHandover_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("played");  // empty: nothing opened
        const QStringList three{"/m/a.mp3", "/m/b.mp3", "/m/c.wav"};
        QTest::newRow("Stop") << "stop" << three << "";
        QTest::newRow("Play") << "play" << three << "/m/a.mp3";
        QTest::newRow("Next") << "next" << three << "/m/b.mp3";
        QTest::newRow("Previous") << "previous" << three << "/m/a.mp3";
        QTest::newRow("Enter in the list") << "enter" << three << "/m/b.mp3";
        QTest::newRow("another handover") << "handover" << three + QStringList{"/m/d.wav"} << "/m/d.wav";
        QTest::newRow("a drop, which plays nothing") << "drop" << three + QStringList{"/m/d.wav"} << "/m/c.wav";
    }
    void laterCommandsWinOverAHandover()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, entries);
        QFETCH(QString, played);
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries({"/m/a.mp3", "/m/b.mp3"});
        form.ListBox1->SetItemIndex(command == "previous" || command == "enter" ? 1 : 0);
        fixture.tick();
        // Its result is taken on a later turn of the event loop: the
        // command comes while it is read.
        form.OpenFiles({"/m/c.wav"}, true);
        if (command == "stop")
            fixture.click(form.SpeedButton2);
        else if (command == "play")
            fixture.click(form.SpeedButton1);
        else if (command == "next")
            fixture.click(form.SpeedButton8);
        else if (command == "previous")
            fixture.click(form.SpeedButton5);
        else if (command == "enter")
            QTest::keyClick(form.ListBox1, Qt::Key_Return);
        else if (command == "handover")
            form.OpenFiles({"/m/d.wav"}, true);
        else
            form.ListBox1->OnDropFiles({"/m/d.wav"});
        fixture.waitForReading();
        QCOMPARE(fixture.entries(), entries);
        QCOMPARE(fixture.media().openFile, played);
        QVERIFY2(played == "/m/c.wav" || !fixture.media().log.contains("open /m/c.wav"),
                 qPrintable(fixture.media().log.join('|')));
        QVERIFY2(fixture.boxes().errors().isEmpty(), qPrintable(fixture.boxes().errors().join('|')));
    }

    // Files handed over while the box of an earlier handover is open come
    // after it, in the order handed: the earlier one's entries first, and
    // the later one, being the latest command, plays.
    void aHandoverWaitsForTheBoxBeforeIt()
    {
        FormFixture fixture([](ScriptedModalHost& boxes) { boxes.dwell = 500; });
        bool handed = false;
        fixture.boxes().onMessage = [&](const MessageBoxRequest&) {
            if (!std::exchange(handed, true))
                fixture.form().OpenFiles({"/m/d.wav"}, true);
        };
        fixture.form().OpenFiles({dir_.path() + "/yok.m3u", "/m/c.wav"}, true);
        fixture.waitForReading();
        QCOMPARE(fixture.boxes().errors().size(), 1);
        QCOMPARE(fixture.entries(), (QStringList{"/m/c.wav", "/m/d.wav"}));
        QCOMPARE(fixture.media().openFile, QString("/m/d.wav"));
    }

    // A hostile list's line of 4 MB: the entry is kept whole, but the row,
    // the banner, its name for a screen reader and the box show its start.
    void aLineOfMegabytesIsShownCut()
    {
        FormFixture fixture;
        const QString entry = dir_.path() + "/" + QString(4 << 20, u'u');
        fixture.media().failures[entry] = "\"" + entry + "\" bulunamadı";
        const QString list = fixtures::writeFile(dir_.path(), "uzun.m3u", QByteArray(4 << 20, 'u') + "\n");
        fixture.form().OpenFiles({list}, true);
        fixture.waitForReading();
        QCOMPARE(fixture.entries(), QStringList{entry});
        QCOMPARE(TitleText, entry);
        TForm1& form = fixture.form();
        form.Timer2Timer(nullptr);  // the banner turns the title by one
        QVERIFY(form.Label2->text().size() <= 1025 && TitleText.startsWith(form.Label2->text().chopped(1)));
        QVERIFY(form.Label2->accessibleName().size() <= 1025);
        QVERIFY(form.ListBox1->Items().data(form.ListBox1->Items().index(0), Qt::DisplayRole).toString().size() <= 1025);
        const QStringList errors = fixture.boxes().errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].size() <= 4097);
    }

    // Files dropped from a file manager are appended in order; nothing
    // starts playing. Anything but local files is refused.
    void dropAppendsWithoutPlaying()
    {
        FormFixture fixture;
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/m/a.mp3"), QUrl::fromLocalFile("/m/b.wav")});
        fixture.form().ListBox1->OnDropFiles(droppedFiles(&files));
        fixture.waitForReading();
        QCOMPARE(fixture.entries(), (QStringList{"/m/a.mp3", "/m/b.wav"}));
        // A name that is not UTF-8 keeps its bytes in the address.
        QMimeData legacy;
        legacy.setData("text/uri-list", "file:///m/Bar%FD%FE.mp3\r\n");
        QCOMPARE(droppedFiles(&legacy), QStringList{QString::fromUtf8("/m/Barış.mp3")});
        QVERIFY(fixture.media().log.isEmpty());

        QMimeData mixed;
        mixed.setUrls({QUrl::fromLocalFile("/m/c.mp3"), QUrl("https://example.org/d.mp3")});
        QVERIFY(droppedFiles(&mixed).isEmpty());
        QMimeData text;
        text.setText("/m/e.mp3");
        QVERIFY(droppedFiles(&text).isEmpty());
    }

    // The options, answered without a display; an existing file named like
    // an option, and anything after "--", is a file; Qt's own options go to
    // Qt.
    void commandLineOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("qt");
        const QString named = fixtures::writeFile(dir_.path(), "-h.mp3", "x");  // read from its folder
        QTest::newRow("--help") << QStringList{"a.mp3", "--help", "b.mp3"} << int(CommandLine::Asked::Help)
                                << QStringList{"a.mp3"} << QStringList{};
        QTest::newRow("-h") << QStringList{"-h"} << int(CommandLine::Asked::Help) << QStringList{} << QStringList{};
        QTest::newRow("--version") << QStringList{"--version"} << int(CommandLine::Asked::Version) << QStringList{}
                                   << QStringList{};
        QTest::newRow("an unknown option") << QStringList{"a.mp3", "--karışık"} << int(CommandLine::Asked::Refused)
                                           << QStringList{"a.mp3"} << QStringList{};
        QTest::newRow("after --") << QStringList{"--", "--help", "-x"} << int(CommandLine::Asked::Play)
                                  << QStringList{"--help", "-x"} << QStringList{};
        QTest::newRow("a file named like an option")
            << QStringList{"-h.mp3", "-"} << int(CommandLine::Asked::Play) << QStringList{"-h.mp3", "-"}
            << QStringList{};
        QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen", "a.mp3", "--reverse"}
                                          << int(CommandLine::Asked::Play) << QStringList{"a.mp3"}
                                          << QStringList{"-platform", "offscreen", "--reverse"};
        QVERIFY(QFileInfo::exists(named));
    }
    void commandLineOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, asked);
        QFETCH(QStringList, files);
        QFETCH(QStringList, qt);
        const QString folder = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(folder); });
        std::vector<QByteArray> bytes{"ezgilik"};
        for (const QString& argument : arguments)
            bytes.push_back(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& argument : bytes)
            argv.push_back(argument.data());
        const CommandLine line = readCommandLine(static_cast<int>(argv.size()), argv.data());
        QCOMPARE(int(line.asked), asked);
        QStringList taken;
        for (const QByteArray& file : line.files)
            taken << QString::fromUtf8(file);
        if (line.asked == CommandLine::Asked::Play) {
            QCOMPARE(taken, files);
            QStringList toQt;
            for (std::size_t i = 1; i + 1 < line.qtArguments.size(); ++i)
                toQt << QString::fromUtf8(line.qtArguments[i]);
            QCOMPARE(toQt, qt);
            QVERIFY(line.qtArguments.back() == nullptr);
        }
    }

    // The real program without a display: --help and --version print and
    // end with 0, an unknown option says so and ends with 2.
    void optionsNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("printed");
        QTest::newRow("--help") << "--help" << 0 << "Kullanım: ezgilik";
        QTest::newRow("--version") << "--version" << 0 << "Ezgilik 1.";
        QTest::newRow("unknown") << "--yok" << 2 << "ezgilik: bilinmeyen seçenek: --yok";
    }
    void optionsNeedNoDisplay()
    {
        QFETCH(QString, option);
        QFETCH(int, code);
        QFETCH(QString, printed);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(name);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(EZGILIK_PROGRAM), {option});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), code);
        const QString output = QString::fromUtf8(code == 0 ? program.readAllStandardOutput() : program.readAllStandardError());
        QVERIFY2(output.startsWith(printed), qPrintable(output));
    }

    void commandLineFilesAreAbsolute()
    {
        QCOMPARE(commandLineFiles({"ezgilik", "a.mp3", "/m/b.wav", "../c.mid", ":d.mp3", "/m/Bar\xfd\xfe \xde" "ark\xfds\xfd.mp3"}),
                 (QStringList{QDir::current().absoluteFilePath("a.mp3"), "/m/b.wav",
                              QDir::cleanPath(QDir::current().absoluteFilePath("../c.mid")),
                              QDir::currentPath() + "/:d.mp3",
                              QString::fromUtf8("/m/Barış Şarkısı.mp3")}));
        QVERIFY(commandLineFiles({"ezgilik"}).isEmpty());
    }
};

QTEST_MAIN(TstOpenFiles)
#include "tst_open_files.moc"
