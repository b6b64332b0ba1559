/*
 * Checks the player's own .ml playlists from bytes to window: decoding and encoding first, then
 * saving and opening through the form's buttons, then what happens when the disk refuses.
 * FormFixture supplies the dialog answers, and each answer must be queued before the click that
 * uses it. Most tests write into one temporary folder that lasts for the whole class, so what one
 * leaves there is seen by the next; Qt runs them in the order they are declared. Tests that check
 * exact folder contents after a difficult save use a folder of their own.
 */
#include "ui/main_window/unit1.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "playlist/playlist_file.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/form_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty array, so a missing file and an empty one look alike
// here.
QByteArray contents(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Runs a scope as an ordinary user when the tests run as root, so that
// permissions hold as they do for the player's users.
class AsOrdinaryUser {
public:
    // The group goes first, because once the user id is no longer 0 the process may not change its
    // group. Only the effective ids change, which lets the destructor take root back.
    AsOrdinaryUser() : wasRoot_(::geteuid() == 0)
    {
        if (wasRoot_ && (::setegid(65534) != 0 || ::seteuid(65534) != 0))
            qFatal("seteuid");
    }
    // The reverse order for the same reason: root must be back before the group can be set. A
    // failure ends the run, since the later tests would go on as the wrong user.
    ~AsOrdinaryUser()
    {
        if (wasRoot_ && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("seteuid");
    }

private:
    bool wasRoot_;
};

// Hidden and system entries are included so that a leftover temporary file with a dot name, or a
// broken link, is counted too.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

class TstPlaylistFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        // Only CR LF in that order is one line end. Here LF ends a, and CR then ends an empty line
        // before b.
        QTest::newRow("LF then CR is two line ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        // Blank lines are entries in this format, the leading one included, unlike in the lists of
        // other players.
        QTest::newRow("blank lines") << QByteArray("\r\na\r\n\r\nb") << QStringList{"", "a", "", "b"};
        QTest::newRow("last line without a line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("blanks are kept") << QByteArray("  a b \t\r\n") << QStringList{"  a b \t"};
        // The length is given because QByteArray would otherwise stop at the zero byte itself and
        // the decoder would never see what follows it.
        QTest::newRow("NUL ends the text") << QByteArray("a\r\nb\0c\r\nd", 10) << QStringList{"a", "b"};
        const QString mark(QChar(0xFEFF));
        QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF/m/a.mp3\r\n")
                                              << QStringList{mark + "/m/a.mp3"};
        QTest::newRow("byte-order mark at a later line's start")
            << QByteArray("/m/a.mp3\r\n\xEF\xBB\xBF/m/b.mp3") << QStringList{"/m/a.mp3", mark + "/m/b.mp3"};
        // What is left before the zero byte is ff fe 2f. That is not UTF-8, so it reads as ÿ, ş
        // and a slash.
        QTest::newRow("16-bit text ends at its first zero byte") << QByteArray("\xFF\xFE/\0m\0", 6)
                                                                 << QStringList{"ÿş/"};  // not UTF-8: Windows-1254
        QTest::newRow("UTF-8 Turkish letters") << QByteArray("/müzik/Şarkı.mp3\r\n")
                                               << QStringList{"/müzik/Şarkı.mp3"};
        // As elsewhere, the literal is broken after \xDE to keep the next letter out of the hex
        // escape.
        QTest::newRow("legacy Windows-1254 line")
            << QByteArray("C:\\M\xFCzik\\\xDE" "ark\xFD \xD0\xFC\xE7\xDD\xF0\xFE.mp3\r\n")
            << QStringList{"C:\\Müzik\\Şarkı Ğüçİğş.mp3"};
        // Each line is judged by itself. If the fd of the second line decided for the whole file,
        // the first line's c4 b1 would read as Ä± instead of ı.
        QTest::newRow("one line of each") << QByteArray("ı\r\n\xFD\r\n") << QStringList{"ı", "ı"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        QCOMPARE(decodePlaylist(bytes), entries);
    }

    void roundTrip()
    {
        const QStringList entries{"/müzik/Şarkı 1.mp3", " a ", "", "C:\\Eski\\ğüşıöç.wav", "🎵.mid"};
        const QByteArray bytes = encodePlaylist(entries);
        QVERIFY(bytes.endsWith("\r\n"));
        // Every entry has its own line end, the empty one too, so five entries give five. That is
        // how an empty entry survives the round trip.
        QCOMPARE(bytes.count("\r\n"), entries.size());
        QCOMPARE(decodePlaylist(bytes), entries);
        QCOMPARE(encodePlaylist({}), QByteArray());
    }

    // Save always appends ".ml", writes CR LF after every entry and replaces
    // an existing file without a question; open replaces the list and
    // selects the first entry.
    void saveAndOpenThroughTheWindow()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        const QStringList entries{"/m/Şarkı.mp3", "/m/b.wav"};
        fixture.addEntries(entries);
        // The name already ends in .ml so that the test can tell appending from completing: the
        // file must be liste.ml.ml.
        const QString name = dir_.path() + "/liste.ml";
        fixture.boxes().queueFileAnswer(name);
        fixture.click(form.SpeedButton13);
        fixture.boxes().queueFileAnswer(name);  // again: the same file is replaced
        fixture.click(form.SpeedButton13);
        QCOMPARE(contents(name + ".ml"), QByteArray("/m/Şarkı.mp3\r\n/m/b.wav\r\n"));
        QVERIFY(!QFile::exists(name));
        QCOMPARE(fixture.boxes().fileDialogs[1].initialFileName, name);
        QCOMPARE(fixture.boxes().fileDialogs[1].filter, QString("Müzik Listesi|*.ml|M3U8 Müzik Listesi|*.m3u8"));
        // One file after two saves: no copy or temporary file is left. This relies on no earlier
        // test function having put a file into dir_.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList{"liste.ml.ml"});

        // Puts a different entry in the list, so that opening has to replace it and not merely add
        // to it.
        form.ListBox1->Items().Clear();
        fixture.addEntries({"other"});
        fixture.boxes().queueFileAnswer(name + ".ml");
        fixture.click(form.SpeedButton14);
        QCOMPARE(fixture.entries(), entries);
        QCOMPARE(form.ListBox1->ItemIndex(), 0);
        QCOMPARE(fixture.boxes().fileDialogs.last().filter,
                 QString("Müzik Listesi|*.ml|Diğer Oynatıcıların Listeleri|*.m3u;*.m3u8;*.pls;*.xspf"));
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    // The second entries: an M3U8 saved for other players opens again, as
    // another player's list, in place of the list.
    void saveAndOpenM3u8()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        const QStringList entries{"/m/Şarkı.mp3", "/m/b.wav"};
        fixture.addEntries(entries);
        // The 2 picks the dialog's second filter entry, and with it the M3U8 format and its
        // suffix.
        fixture.boxes().queueFileAnswer(dir_.path() + "/diğer", 2);
        fixture.click(form.SpeedButton13);
        QCOMPARE(contents(dir_.path() + "/diğer.m3u8"), QByteArray("#EXTM3U\n/m/Şarkı.mp3\n/m/b.wav\n"));
        form.ListBox1->Items().Clear();
        fixture.addEntries({"other"});
        fixture.boxes().queueFileAnswer(dir_.path() + "/diğer.m3u8", 2);
        fixture.click(form.SpeedButton14);
        // Another player's list is waited for before its entries are compared; the .ml case above
        // reads them straight after the click.
        fixture.waitForReading();
        QCOMPARE(fixture.entries(), entries);
        QCOMPARE(form.ListBox1->ItemIndex(), 0);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    // Opening a playlist leaves the playing track alone; at its end the tick
    // takes the next entry from the new list.
    void openingWhilePlayingKeepsTheTrack()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries({"/m/a.mp3", "/m/b.mp3"});
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        fixture.boxes().queueFileAnswer(fixtures::writeFile(dir_.path(), "yeni.ml", "/n/x.mp3\r\n/n/y.mp3\r\n"));
        fixture.click(form.SpeedButton14);
        QCOMPARE(fixture.media().openFile, QString("/m/a.mp3"));
        // The log holds nothing after the first play: opening the list neither stopped nor
        // reopened the track.
        QCOMPARE(fixture.media().log, (QStringList{"open /m/a.mp3", "play"}));
        QCOMPARE(PlayState, Playing);
        fixture.tick();
        fixture.media().position = 1000;  // the track has ended
        fixture.tick();
        // Opening selected entry 0 of the new list, so the next one is entry 1, /n/y.mp3, and
        // /n/x.mp3 is passed over.
        QCOMPARE(fixture.media().openFile, QString("/n/y.mp3"));
        QCOMPARE(form.ListBox1->ItemIndex(), 1);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    void emptyPlaylistIsAnEmptyFile()
    {
        FormFixture fixture;
        const QString name = dir_.path() + "/bos";
        fixture.boxes().queueFileAnswer(name);
        fixture.click(fixture.form().SpeedButton13);
        // QFileInfo gives 0 for a missing file as well. That the file is there shows below, when
        // opening it empties the list.
        QCOMPARE(QFileInfo(name + ".ml").size(), 0);
        fixture.addEntries({"x"});
        fixture.boxes().queueFileAnswer(name + ".ml");
        fixture.click(fixture.form().SpeedButton14);
        QVERIFY(fixture.entries().isEmpty());
        QCOMPARE(fixture.form().ListBox1->ItemIndex(), -1);
    }

    void cancelledDialogsDoNothing()
    {
        FormFixture fixture;
        fixture.addEntries({"x"});
        fixture.click(fixture.form().SpeedButton13);
        fixture.click(fixture.form().SpeedButton14);
        QCOMPARE(fixture.entries(), QStringList{"x"});
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    // Each failure: one error box, the playlist and the files as they were.
    // The error box appends the full stop.
    void failures_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("error");
        const QString d = dir_.path();
        // The folder carries the .ml suffix because saving appends it: the answer klasor then
        // meets this folder.
        QDir(d).mkpath("klasor.ml");
        ::mkfifo(QFile::encodeName(d + "/boru.ml").constData(), 0600);
        QTest::newRow("open a missing file")
            << false << d + "/yok.ml" << QString("Cannot open file \"%1/yok.ml\". No such file or directory.").arg(d);
        QTest::newRow("open a directory")
            << false << d + "/klasor.ml" << QString("Cannot open file \"%1/klasor.ml\". Is a directory.").arg(d);
        // Opening a pipe for reading normally waits for a writer, and none comes here, so the
        // player must refuse it without hanging.
        QTest::newRow("open a pipe")
            << false << d + "/boru.ml" << QString("Cannot open file \"%1/boru.ml\". Not a regular file.").arg(d);
        QFile big(d + "/buyuk.ml");  // sparse: no disk space taken
        big.open(QIODevice::WriteOnly);
        // One byte above the limit is the smallest size that must be refused.
        big.resize(kMaxPlaylistBytes + 1);
        big.close();
        QTest::newRow("open a file above the size limit")
            << false << d + "/buyuk.ml"
            << QString("Cannot open file \"%1/buyuk.ml\". Müzik listesi dosyası 100 MB'tan büyük.").arg(d);
        QTest::newRow("save into a missing folder")
            << true << d + "/yok/liste"
            << QString("Cannot create file \"%1/yok/liste.ml\". No such file or directory.").arg(d);
        QTest::newRow("save onto a directory")
            << true << d + "/klasor" << QString("Cannot create file \"%1/klasor.ml\". Is a directory.").arg(d);
    }
    void failures()
    {
        QFETCH(bool, save);
        QFETCH(QString, chosen);
        QFETCH(QString, error);
        FormFixture fixture;
        fixture.addEntries({"a", "b"});
        // Entry 1 is selected because a successful open would select 0, so a list that was touched
        // would show.
        fixture.form().ListBox1->SetItemIndex(1);
        // The names are taken before the click and compared after it, which catches a stray
        // temporary file or a playlist made by a failed save. System entries are needed for the
        // pipe to be listed.
        const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System);
        fixture.boxes().queueFileAnswer(chosen);
        fixture.click(save ? fixture.form().SpeedButton13 : fixture.form().SpeedButton14);
        QCOMPARE(fixture.boxes().errors(), QStringList{error});
        QCOMPARE(fixture.entries(), (QStringList{"a", "b"}));
        QCOMPARE(fixture.form().ListBox1->ItemIndex(), 1);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System), before);
    }

    // A path of 100,000 characters: the message keeps the path's start and
    // end and stays short enough to read.
    void longPathIsShortenedInTheMessage()
    {
        // The folder name has 20 characters, so 5000 of them with the first slash and son.ml make
        // 100,007.
        const QString path = "/" + QString("çok-uzun-klasör-adı/").repeated(5000) + "son.ml";
        FormFixture fixture;
        fixture.boxes().queueFileAnswer(path);
        fixture.click(fixture.form().SpeedButton14);
        QCOMPARE(fixture.boxes().errors().size(), 1);
        const QString shown = fixture.boxes().errors().first();
        QVERIFY2(shown.size() < 250, qPrintable(shown));
        // Sixty characters from each end must survive around the ellipsis, so that both the place
        // and the file's name can be recognised.
        QVERIFY2(shown.startsWith("Cannot open file \"" + path.left(60)), qPrintable(shown));
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.contains(path.right(60) + "\"."), qPrintable(shown));
    }

    // Saving over what is there: what the user may not write stays, a link
    // stays a link, the old file's permissions and owner carry over, a
    // folder that takes no temporary file still has its file rewritten, and
    // the longest names work. Saved as an ordinary user.
    void saveOverWhatIsThere_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("a new file") << "new";
        QTest::newRow("a file with its permissions and owner") << "owned";
        QTest::newRow("a read-only file is not replaced") << "read-only";
        QTest::newRow("a symbolic link is followed") << "link";
        QTest::newRow("a folder without room for a temporary file") << "closed folder";
        QTest::newRow("a name of 255 bytes") << "long name";
    }
    void saveOverWhatIsThere()
    {
        QFETCH(QString, setup);
        QTemporaryDir root;
        const QString d = root.path() + "/lists";
        const QString elsewhere = root.path() + "/elsewhere";
        QDir().mkpath(d);
        QDir().mkpath(elsewhere);
        // These are Qt's flags, four hex digits and not octal: read, write and execute for
        // everyone. The root folder needs it as well, because QTemporaryDir makes it for its owner
        // alone and the ordinary user could not pass through.
        for (const QString& folder : {root.path(), d, elsewhere})
            QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
        QString chosen = d + "/liste";
        const QString file = chosen + ".ml";
        // The file that really holds the playlist: behind the link in the link case, otherwise the
        // chosen name with its suffix.
        const QString target = setup == "link" ? elsewhere + "/gercek.ml" : file;
        if (setup != "new" && setup != "long name")
            fixtures::writeFile(setup == "link" ? elsewhere : d, QFileInfo(target).fileName(), "/m/eski.mp3\r\n");
        if (setup == "owned") {
            ::chmod(QFile::encodeName(file).constData(), 0640);
            // Only root may give a file away. In an ordinary run the file already belongs to the
            // user who saves.
            if (::geteuid() == 0)
                QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
        }
        // When root made the file, the ordinary user is not its owner, so 0666 is what allows the
        // rewrite and 0444 what forbids it.
        if (setup == "read-only" || setup == "closed folder" || setup == "link")
            ::chmod(QFile::encodeName(target).constData(), setup == "read-only" ? 0444 : 0666);
        if (setup == "link")
            QVERIFY(QFile::link(target, file));
        // ş takes two bytes in UTF-8. At 255 bytes the name is as long as common Linux file
        // systems allow, so a temporary name made by adding to it would be refused.
        if (setup == "long name")
            chosen = d + "/" + QString("ş").repeated(126);  // 252 bytes, 255 with ".ml"
        // Stays zero where there is no old file. Only the cases that start with one compare
        // against it.
        struct stat before {};
        ::stat(QFile::encodeName(target).constData(), &before);

        FormFixture fixture;
        fixture.addEntries({"/m/yeni.mp3"});
        // Without write permission on the folder no new file can be made in it, so the save must
        // write into the old one.
        if (setup == "closed folder")
            ::chmod(QFile::encodeName(d).constData(), 0555);
        {
            // Lives only for the click. The folder's mode is changed back afterwards with the
            // original rights.
            AsOrdinaryUser user;
            fixture.boxes().queueFileAnswer(chosen);
            fixture.click(fixture.form().SpeedButton13);
        }
        ::chmod(QFile::encodeName(d).constData(), 0777);

        const QString saved = setup == "long name" ? chosen + ".ml" : target;
        if (setup == "read-only") {
            QCOMPARE(fixture.boxes().errors(),
                     QStringList{QString("Cannot create file \"%1\". Permission denied.").arg(file)});
            QCOMPARE(contents(file), QByteArray("/m/eski.mp3\r\n"));
        } else {
            QVERIFY2(fixture.boxes().errors().isEmpty(), qPrintable(fixture.boxes().errors().join('|')));
            QCOMPARE(contents(saved), QByteArray("/m/yeni.mp3\r\n"));
        }
        struct stat after {};
        ::stat(QFile::encodeName(saved).constData(), &after);
        if (setup == "owned") {
            // The mask leaves out the file type bits that st_mode also carries.
            QCOMPARE(after.st_mode & 07777, mode_t(0640));
            QCOMPARE(after.st_uid, before.st_uid);
            QCOMPARE(after.st_gid, before.st_gid);
        }
        // An equal inode number means the file was not swapped for a new one: left alone in the
        // read-only case, rewritten in place in the closed folder.
        if (setup == "read-only" || setup == "closed folder")
            QCOMPARE(after.st_ino, before.st_ino);  // the same file, not a new one
        // The link must not be replaced by a file, and the folder it points into must hold no
        // leftover either.
        if (setup == "link") {
            QVERIFY(QFileInfo(file).isSymLink());
            QCOMPARE(filesIn(elsewhere), QStringList{"gercek.ml"});
        }
        // The playlist (or the link) alone: no temporary file is left.
        QCOMPARE(filesIn(d).size(), 1);
    }

    // A write that fails part-way (a full disk, here a file size limit)
    // leaves the playlist file that was there untouched.
    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = fixtures::writeFile(dir.path(), "eski.ml", "/m/old.mp3\r\n");
        FormFixture fixture;
        QStringList many;
        // The list comes to 24,890 bytes with its line ends, well above the limit of 4096 set
        // below, so the write starts and then fails.
        for (int i = 0; i < 2000; ++i)
            many << QString("/m/%1.mp3").arg(i);
        fixture.addEntries(many);

        // The writer ignores the signal a file-size limit sends; were it not
        // to, this test would end with it.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
        // without special rights.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        fixture.boxes().queueFileAnswer(dir.path() + "/eski");
        fixture.click(fixture.form().SpeedButton13);
        // Restored before the comparisons, because a failed one leaves the function and the tests
        // after it would inherit the limit.
        setrlimit(RLIMIT_FSIZE, &old);

        QCOMPARE(fixture.boxes().errors(), QStringList{"Stream write error."});
        QCOMPARE(contents(path), QByteArray("/m/old.mp3\r\n"));
        // The part that was written must be gone as well, leaving the old playlist alone in the
        // folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"eski.ml"});
    }
};

QTEST_MAIN(TstPlaylistFiles)
#include "tst_playlist_files.moc"
