// Other players' lists and folders as they come from a real collection:
// byte-order marks, CRLF, comments, relative and Windows paths, addresses,
// code pages; folders in natural order, hidden entries, link loops.

#include "platform/text/file_names.h"
#include "platform/text/legacy_text.h"
#include "platform/toolkit/errors.h"
#include "platform/toolkit/tlistbox.h"
#include "playlist/folder_scan.h"
#include "playlist/foreign_playlists.h"
#include "tests/support/audio_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes a file (and its folders) by its bytes, as an old archive leaves
// them.
void touch(const QByteArray& path)
{
    // Each slash after the first closes one parent folder, so /t/m/a.mp3 makes /t and then /t/m.
    // The search starts at 1 to pass over the root. The result of mkdir is not looked at, because
    // on the second file in a folder it fails simply because the folder is there.
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.first(slash).constData(), 0755);
    // The bytes go to the system as they are, which lets a name that is not UTF-8 reach the disk
    // unchanged. Without O_TRUNC a file already there keeps its contents.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
}

}  // namespace

// The test functions share one temporary folder. Its subfolder m holds the tracks made once in
// initTestCase, and the lists under test are written beside them or decoded from memory;
// folderTree builds its own tree next to m.
class TstForeignPlaylists : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The folder as text, for building expected entries. Where a name that is not UTF-8 must
    // follow, it goes through QFile::encodeName first and the raw bytes are appended to that.
    QString d_;

private slots:
    void initTestCase()
    {
        d_ = dir_.path();
        const QByteArray d = QFile::encodeName(d_);
        touch(d + "/m/a.mp3");
        touch(d + "/m/b c.mp3");
        // In Windows-1254 the bytes fd fe are ı and ş, so this file is expected to show as
        // Barış.mp3 throughout the tests below.
        touch(d + "/m/Bar\xfd\xfe.mp3");  // a Windows-1254 name
        touch(d + "/m/x%41.mp3");          // a percent sign in a real name
    }

    // Qt's own removal cannot name what is not UTF-8.
    void cleanupTestCase()
    {
        // These two names are removed by their bytes so that the folder can be emptied when dir_
        // goes. If folderTree did not run, the second unlink finds nothing and changes nothing.
        const QByteArray d = QFile::encodeName(d_);
        ::unlink(d + "/m/Bar\xfd\xfe.mp3");
        ::unlink(d + "/tree/a/B\xfd\xfe.mp3");
    }

    // The rule for text of unstated encoding.
    void legacyTextRule_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8") << QByteArray("I\xc5\x9f\xc4\xb1k") << QString::fromUtf8("Işık");
        // fe, fd, f0 and de stand for ş, ı, ğ and Ş. The literal is split after \xde because the a
        // that follows is a hex digit and would be taken into the escape.
        QTest::newRow("Windows-1254") << QByteArray("I\xfe\xfd\xf0\xfdn \xde" "ark\xfds\xfd")
                                      << QString::fromUtf8("Işığın Şarkısı");
        QTest::newRow("Latin-1 letters") << QByteArray("Caf\xe9 M\xfcller") << QString::fromUtf8("Café Müller");
        // A lone 81 is no UTF-8, and Windows-1254 has no letter for it. It becomes the control
        // character of the same number, so that the byte can still be restored.
        QTest::newRow("an undefined byte") << QByteArray("a\x81") << QString::fromUtf8("a\u0081");
    }
    void legacyTextRule()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(legacyText(bytes), text);
        // Only the first row is skipped here. Its six bytes are valid UTF-8, while the
        // Windows-1254 form of the same text has four: 49 fe fd 6b.
        if (QString::fromUtf8(bytes) != text)  // what is not UTF-8 goes back to its bytes
            QCOMPARE(toWindows1254(text), bytes);
    }

    // A name's text finds its bytes again, in a UTF-8 folder.
    void fileNamesKeepTheirBytes()
    {
        const QString shown = fileNameText(QFile::encodeName(d_) + "/m/Bar\xfd\xfe.mp3");
        QCOMPARE(shown, d_ + QString::fromUtf8("/m/Barış.mp3"));
        // Encoding the shown text as UTF-8 would give c4 b1 c5 9f for ış, a name that is not on
        // the disk. The expected answer has fd fe, the file made in initTestCase.
        QCOMPARE(diskName(shown), QFile::encodeName(d_) + "/m/Bar\xfd\xfe.mp3");
        QCOMPARE(diskName(d_ + "/m/a.mp3"), QFile::encodeName(d_ + "/m/a.mp3"));
        // As a file dialog gives it.
        QCOMPARE(fromQtFileName(QFile::decodeName(QFile::encodeName(d_) + "/m/Bar\xfd\xfe.mp3")), shown);
        // The percent signs are decoded to bytes first, and fd fe then falls under the rule for
        // text that is not UTF-8.
        QCOMPARE(localFileFromUri("file:///m/Bar%FD%FE.mp3"), std::optional(QString::fromUtf8("/m/Barış.mp3")));
        QCOMPARE(localFileFromUri("file://localhost/m/a%20b.mp3"), std::optional(QStringLiteral("/m/a b.mp3")));
        // A host other than localhost means a file on another machine, so there is no local path
        // to give.
        QCOMPARE(localFileFromUri("file://server/m/a.mp3"), std::nullopt);
        QCOMPARE(localFileFromUri("https://example.org/a.mp3"), std::nullopt);
    }

    void listsOfOtherPlayers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");  // from the list's folder, d_/m
        const QString barisUtf8 = QString::fromUtf8("Barış.mp3");
        // Four entries come from this list. The mark must go first, or the #EXTM3U line would not
        // start with # and would count as a file. The spaces around the second path are dropped
        // and its ../m is folded away, and the http address is left out.
        QTest::newRow("m3u: BOM, CRLF, EXTINF, relative, absolute, address")
            << "a.m3u"
            << QByteArray("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:12,A\r\na.mp3\r\n\r\n  ../m/b c.mp3  \r\n" +
                          QFile::encodeName(d_) + "/m/a.mp3\r\nhttp://radio.example/stream\r\nfile://" +
                          QFile::encodeName(d_).toPercentEncoding("/") + "/m/b%20c.mp3\r\n")
            << QStringList{"a.mp3", "b c.mp3", "a.mp3", "b c.mp3"};
        QTest::newRow("m3u: a plain path is never percent-decoded")
            << "p.m3u" << QByteArray("x%41.mp3\n") << QStringList{"x%41.mp3"};
        // Qt treats a path with a leading colon as a resource and therefore as absolute, so a
        // plain check for relative paths would not join this one to the folder.
        QTest::newRow("m3u: a name starting with a colon is a file's")
            << "c.m3u" << QByteArray(":a.mp3\n") << QStringList{":a.mp3"};
        QTest::newRow("m3u: Windows backslashes, Windows-1254")
            << "w.m3u" << QByteArray("..\\m\\Bar\xfd\xfe.mp3\r\n.\\a.mp3") << QStringList{barisUtf8, "a.mp3"};
        QTest::newRow("m3u8: UTF-8 as stated")
            << "u.m3u8" << QByteArray("#EXTM3U\nBar\xc4\xb1\xc5\x9f.mp3\n") << QStringList{barisUtf8};
        // The numbers are compared as numbers: as text, File10 would come before File2. The key's
        // case does not matter, and the Title, NumberOfEntries and Version lines give no entries.
        QTest::newRow("pls: FileN in N's order, lines in any order")
            << "p.pls"
            << QByteArray("[playlist]\r\nFile2=b c.mp3\r\nTitle2=B\r\nfile1=a.mp3\r\nFile10=Bar\xfd\xfe.mp3\r\n"
                          "NumberOfEntries=3\r\nVersion=2\r\n")
            << QStringList{"a.mp3", "b c.mp3", barisUtf8};
        QTest::newRow("xspf: addresses, relative ones from the list")
            << "x.xspf"
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
                          "xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>b%20c.mp3</location>"
                          "<title>B</title></track><track><location>file://" +
                          QFile::encodeName(d_).toPercentEncoding("/") +
                          "/m/Bar%C4%B1%C5%9F.mp3</location></track></trackList></playlist>")
            << QStringList{"b c.mp3", barisUtf8};
    }
    void listsOfOtherPlayers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        const QString list = fixtures::writeFile(d_ + "/m", name, bytes);
        QStringList expected;
        // Every entry is expected as a full path, whichever form the list used.
        for (const QString& entry : entries)
            expected << d_ + "/m/" + entry;
        QCOMPARE(readForeignPlaylist(list).entries, expected);
    }

    void aBrokenXspfIsAnError()
    {
        const QString list = fixtures::writeFile(d_, "bad.xspf", "<playlist><trackList><track>");
        QVERIFY_THROWS_EXCEPTION(EStreamError, readForeignPlaylist(list));
        QVERIFY_THROWS_EXCEPTION(EFOpenError, readForeignPlaylist(d_ + "/none.m3u"));
    }

    // The M3U8 the save dialog writes reads back as it was.
    void m3u8RoundTrip()
    {
        const QStringList entries{d_ + "/m/a.mp3", d_ + QString::fromUtf8("/m/Barış.mp3")};
        const QByteArray bytes = encodeM3u8(entries);
        QVERIFY(bytes.startsWith("#EXTM3U\n"));
        // Nothing is written to s.m3u8; the bytes come from memory and the third argument is the
        // folder for relative entries.
        QCOMPARE(decodeForeignPlaylist(d_ + "/s.m3u8", bytes, d_).entries, entries);
    }

    // Hostile lists: what is taken stays within the cap, in the list's
    // order, the rest counted for the box; a huge line is kept whole, but a
    // row shows only its start.
    void hostileLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("taken");
        QTest::addColumn<qsizetype>("leftOut");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        const qsizetype many = kMaxForeignEntries + 5000;
        // Two million line ends hold no entry, so neither count may grow: empty lines are not
        // reported as left out.
        QByteArray empty(2'000'000, '\n');
        QByteArray letters;
        QByteArray pls = "[playlist]\n";
        QByteArray xspf = "<playlist><trackList>";
        for (qsizetype i = 0; i < many; ++i) {
            letters += "a\n";
            // Numbered from the top down: the lowest numbers are the last.
            pls += "File" + QByteArray::number(many - i) + "=p" + QByteArray::number(many - i) + "\n";
            xspf += "<track><location>x" + QByteArray::number(i) + "</location></track>";
        }
        // The same number again: the first line counts, the second takes a
        // place among those read but is not an entry.
        pls += "File1=ikinci\n";
        xspf += "</trackList></playlist>";
        QTest::newRow("M3U of empty lines") << "bos.m3u" << empty << qsizetype(0) << qsizetype(0) << "" << "";
        QTest::newRow("M3U past the cap") << "a.m3u" << letters << kMaxForeignEntries << qsizetype(5000) << d_ + "/a"
                                          << d_ + "/a";
        // With the repeated File1 there are cap + 5001 numbered lines. The cap's places go to 1, 1
        // again, 2 and so on up to cap - 1, which leaves cap - 1 entries and 5001 lines left out.
        // The first is p1, not the later ikinci.
        QTest::newRow("PLS past the cap, numbered backwards")
            << "p.pls" << pls << kMaxForeignEntries - 1 << qsizetype(5001) << d_ + "/p1"
            << d_ + "/p" + QString::number(kMaxForeignEntries - 1);
        QTest::newRow("XSPF past the cap") << "x.xspf" << xspf << kMaxForeignEntries << qsizetype(5000) << d_ + "/x0"
                                           << d_ + "/x" + QString::number(kMaxForeignEntries - 1);
        QTest::newRow("one line of 4 MB") << "uzun.m3u" << QByteArray(4 << 20, 'u') << qsizetype(1) << qsizetype(0)
                                          << d_ + "/" + QString(4 << 20, u'u') << d_ + "/" + QString(4 << 20, u'u');
    }
    void hostileLists()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, taken);
        QFETCH(qsizetype, leftOut);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const ForeignList list = decodeForeignPlaylist(d_ + "/" + name, bytes, d_);
        QCOMPARE(list.entries.size(), taken);
        QCOMPARE(list.leftOut, leftOut);
        // The empty row stops here, since first() and last() need a list with something in it.
        if (taken == 0)
            return;
        QCOMPARE(list.entries.first(), first);
        QCOMPARE(list.entries.last(), last);
        TListItems rows;
        rows.Append(list.entries.first());
        const QString shown = rows.data(rows.index(0), Qt::DisplayRole).toString();
        QVERIFY(shown.size() <= 1025);
        // The closing ellipsis, if there is one, is taken off before comparing, as it is not part
        // of the entry. The rest must be the entry's true beginning, and Get still returns all of
        // it.
        QVERIFY(list.entries.first().startsWith(shown.chopped(shown.endsWith(u'…') ? 1 : 0)));
        QCOMPARE(rows.Get(0), list.entries.first());
    }

    void folderTree()
    {
        const QByteArray t = QFile::encodeName(d_) + "/tree";
        for (const char* name : {"/10.mp3", "/2.flac", "/1.MID", "/kapak.jpg", "/notlar.txt", "/.gizli.mp3",
                                 "/.gizli/x.mp3", "/b/1.ogg", "/a/9.wv", "/a/10.opus", "/a/B\xfd\xfe.mp3"})
            touch(t + name);
        // Followed without a check, this link would lead through tree/a/loop/a/loop without end.
        QVERIFY(QFile::link(d_ + "/tree", d_ + "/tree/a/loop"));       // a link back up
        // The folder b is reached twice but its track is expected once, under b.
        QVERIFY(QFile::link(d_ + "/tree/b", d_ + "/tree/c-link"));     // another way to b
        ::mkdir(t + "/kilitli", 0);                                    // unreadable
        // z sorts after the unreadable folder, so finding this track shows that the scan goes on
        // past it.
        touch(t + "/z/3.mp3");
        // Named as tracks, but none is a file to play, but the link to one.
        QVERIFY(::mkfifo(t + "/z/boru.mp3", 0644) == 0);
        QVERIFY(QFile::link("/dev/zero", d_ + "/tree/z/aygıt.mp3"));
        QVERIFY(QFile::link(d_ + "/yok.mp3", d_ + "/tree/z/kopuk.mp3"));
        // A link to a regular file counts as a track of its own, so both 3.mp3 and 4.mp3 are
        // expected.
        QVERIFY(QFile::link(d_ + "/tree/z/3.mp3", d_ + "/tree/z/4.mp3"));
        const QString tree = d_ + "/tree";
        // The trailing slash must not show up as a double slash in the results. The locked
        // folder's mode is put back before the comparison, which leaves the function when it
        // fails.
        const QStringList found = playableFilesUnder(tree + "/");
        ::chmod(t + "/kilitli", 0755);
        // A folder's own files come before its subfolders, and numbers sort by value: 2.flac
        // before 10.mp3. The suffix matches in any case, as 1.MID shows.
        QCOMPARE(found,
                 (QStringList{tree + "/1.MID", tree + "/2.flac", tree + "/10.mp3", tree + "/a/9.wv",
                              tree + "/a/10.opus", tree + QString::fromUtf8("/a/Bış.mp3"), tree + "/b/1.ogg",
                              tree + "/z/3.mp3", tree + "/z/4.mp3"}));
        QVERIFY(isFolder(tree + "/a"));
        QVERIFY(!isFolder(tree + "/10.mp3"));
    }
};

QTEST_GUILESS_MAIN(TstForeignPlaylists)
#include "tst_foreign_playlists.moc"
