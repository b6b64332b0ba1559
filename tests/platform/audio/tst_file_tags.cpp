// Tags as a twenty-year-old Turkish collection holds them: ID3v1 and
// ID3v2.3 fields in Windows-1254 or UTF-8 behind a Latin-1 mark, real
// Latin-1, UTF-16, APEv2 on MP3, Opus with extra comments, covers in the
// file and beside it.

#include "platform/audio/covers.h"
#include "platform/audio/file_tags.h"
#include "platform/text/file_names.h"
#include "tests/support/audio_fixtures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds tags byte by byte, sets them before or after the bytes of one short untagged MP3, and
// checks what the tag reader and the picture cache make of the result. The helpers nest: text and
// picture frames go into an ID3v2 tag, which goes before the audio, while ID3v1 and APE tags
// follow it. Qt Test runs the slots in the order they are declared, and they share one input
// folder and one cache. The cover test counts the files in that cache, so the slots before it must
// leave no picture there.
QByteArray bigEndian(quint32 n, bool syncSafe = false)
{
    QByteArray b(4, '\0');
    for (int i = 3; i >= 0; --i) {
        // A sync-safe number carries seven bits a byte, so no byte has its top bit set: 300
        // becomes 00 00 02 2C, where the plain form is 00 00 01 2C.
        b[i] = static_cast<char>(syncSafe ? n & 0x7F : n & 0xFF);
        n >>= syncSafe ? 7 : 8;
    }
    return b;
}

QByteArray littleEndian(quint32 n)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i, n >>= 8)
        b[i] = static_cast<char>(n & 0xFF);
    return b;
}

// An ID3v2.3 text frame: `encoding` 0 (marked ISO-8859-1) or 1 (UTF-16).
QByteArray textFrame(const char* id, const QByteArray& text, char encoding = 0)
{
    // A char plus a QByteArray puts the byte in front. The frame size below therefore counts it:
    // the text "A" gives a size of 2.
    const QByteArray data = encoding + text;
    // ID3v2.3 writes frame sizes as plain big-endian numbers; just the size of the whole tag is
    // sync-safe. The two zero bytes are the frame's flags.
    return QByteArray(id) + bigEndian(static_cast<quint32>(data.size())) + QByteArray(2, '\0') + data;
}

QByteArray utf16(const QString& text)
{
    // The byte order mark FF FE announces little-endian text, so the loop must write the low byte
    // first: ş, U+015F, becomes 5F 01.
    QByteArray b("\xFF\xFE");
    for (QChar c : text)
        b += char(c.unicode() & 0xFF), b += char(c.unicode() >> 8);
    return b;
}

QByteArray id3v2(const QByteArray& frames)
{
    // The zero bytes are the revision and the flags. The size leaves out this ten-byte header, and
    // a wrong one would make a reader look for the audio in the wrong place.
    return "ID3\x03" + QByteArray(2, '\0') + bigEndian(static_cast<quint32>(frames.size()), true) + frames;
}

QByteArray field(const QByteArray& text, int size)
{
    // The last argument makes longer text be cut as well as shorter text padded, so the result has
    // exactly `size` bytes and the fields after it keep their offsets.
    return text.leftJustified(size, '\0', true);
}

QByteArray id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album)
{
    // The parts add up to the fixed 128 bytes of an ID3v1 tag: 3 + 30 + 30 + 30 + 4 + 30 + 1.
    // Readers look for it at that distance from the end of the file, so it must come last. Genre
    // 0xFF means none.
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + "2001" + field("", 30) + '\xFF';
}

// Writes the items and a footer, with no header. Each item is its value's length, zero flags for
// UTF-8 text, the key, a NUL and the value. The size in the footer counts the footer's own 32
// bytes too: one item "Title" = "A" takes 4 + 4 + 5 + 1 + 1 = 15 bytes, so the size is 47.
QByteArray apeTag(const QList<std::pair<QByteArray, QString>>& items)
{
    QByteArray body;
    for (const auto& [key, value] : items) {
        const QByteArray v = value.toUtf8();
        body += littleEndian(static_cast<quint32>(v.size())) + littleEndian(0) + key + '\0' + v;
    }
    return body + "APETAGEX" + littleEndian(2000) + littleEndian(static_cast<quint32>(body.size() + 32)) +
           littleEndian(static_cast<quint32>(items.size())) + littleEndian(0) + QByteArray(8, '\0');
}

// A small PNG of its own for each number.
QByteArray png(int n)
{
    QImage image(4, 4, QImage::Format_RGB32);
    // The number becomes the red level, so it must stay within 0 to 255. Different pixels give
    // different bytes, which a cache that names pictures by content needs to tell them apart.
    image.fill(QColor(n, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray jpeg(Qt::GlobalColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QByteArray apic(const QByteArray& picture)
{
    // The lengths are given because the literals hold NULs, at which a plain conversion would
    // stop. The 13 bytes are the encoding, the ten letters of the type, its NUL and picture type
    // 3, the front cover; the single NUL after them is an empty description.
    const QByteArray data = QByteArray("\0image/jpeg\0\x03", 13) + QByteArray("\0", 1) + picture;
    return "APIC" + bigEndian(static_cast<quint32>(data.size())) + QByteArray(2, '\0') + data;
}

// The literals are split after \xde because a hex escape takes every hex digit that follows, and
// the "a" of the next letters is one.
const QByteArray kTitle1254("I\xfe\xfd\xf0\xfdn \xde" "ark\xfds\xfd");  // Işığın Şarkısı
const QByteArray kArtist1254("\xddlkay \xde" "ahin");                   // İlkay Şahin
const QByteArray kAlbum1254("Da\xf0lar");                               // Dağlar

}  // namespace

class TstFileTags : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QTemporaryDir cache_;
    QByteArray mp3_;  // an untagged MP3's bytes

private slots:
    // Runs before the tests. The WAV stays in the folder, as the Opus test encodes from it later.
    void initTestCase()
    {
        const QString wav = fixtures::sineWav(dir_.path(), "t.wav", 440, 0.3);
        QFile file(fixtures::mp3From(wav, dir_.path() + "/t.mp3"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        mp3_ = file.readAll();
    }

    void textOfEveryKind_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // the MP3 is between `before` and `after`
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("expected");  // title, artist, album
        const QStringList turkish{"Işığın Şarkısı", "İlkay Şahin", "Dağlar"};
        QTest::newRow("ID3v1 in Windows-1254") << QByteArray() << id3v1(kTitle1254, kArtist1254, kAlbum1254) << turkish;
        // These bytes are valid UTF-8 and must be read so; taken as Windows-1254 they would give
        // "IÅŸÄ±k".
        QTest::newRow("ID3v1 in UTF-8")
            << QByteArray() << id3v1("I\xc5\x9f\xc4\xb1k", "", "") << QStringList{"Işık", "", ""};
        QTest::newRow("ID3v2.3 Latin-1 mark, Windows-1254 bytes")
            << id3v2(textFrame("TIT2", kTitle1254) + textFrame("TPE1", kArtist1254) + textFrame("TALB", kAlbum1254))
            << QByteArray() << turkish;
        QTest::newRow("ID3v2.3 Latin-1 mark, UTF-8 bytes")
            << id3v2(textFrame("TIT2", turkish[0].toUtf8()) + textFrame("TPE1", turkish[1].toUtf8()))
            << QByteArray() << QStringList{turkish[0], turkish[1], ""};
        // 0xE9 and 0xFC are é and ü in both Latin-1 and Windows-1254, and here they do not form
        // valid UTF-8.
        QTest::newRow("ID3v2.3 real Latin-1")
            << id3v2(textFrame("TIT2", "Caf\xe9 M\xfcller")) << QByteArray() << QStringList{"Café Müller", "", ""};
        QTest::newRow("ID3v2.3 UTF-16")
            << id3v2(textFrame("TIT2", utf16(turkish[0]), 1)) << QByteArray() << QStringList{turkish[0], "", ""};
        // The two tags disagree on purpose: "Eski" in the result would mean that the older tag had
        // won.
        QTest::newRow("ID3v2 before ID3v1")
            << id3v2(textFrame("TIT2", turkish[0].toUtf8())) << id3v1("Eski", "", "") << QStringList{turkish[0], "", ""};
        QTest::newRow("APEv2 on MP3") << QByteArray()
                                      << apeTag({{"Title", turkish[0]}, {"Artist", turkish[1]}, {"Album", turkish[2]}})
                                      << turkish;
    }
    void textOfEveryKind()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, expected);
        const QString path = fixtures::writeFile(dir_.path(), "tagged.mp3", bytes + mp3_ + after);
        const audio::TrackTags tags = audio::readFileTags(path, cache_.path());
        // The extra parentheses keep the preprocessor from taking the commas in the braces as
        // separators of macro arguments.
        QCOMPARE((QStringList{tags.title, tags.artist, tags.album}), expected);
        QVERIFY(tags.coverFile.isEmpty());
    }

    // Album artist, track number and genre; an Opus file with the comments
    // ffmpeg adds (its encoder's) keeps its title and artist.
    void moreFieldsAndOpus()
    {
        // The Windows-1254 bytes 0xC7 and 0xFE are Ç and ş. The track field holds number and
        // total, "3/12", of which only the 3 is expected.
        const QString tagged = fixtures::writeFile(
            dir_.path(), "more.mp3",
            id3v2(textFrame("TIT2", "A") + textFrame("TPE2", "\xc7" "e\xfeitli") + textFrame("TRCK", "3/12") +
                  textFrame("TCON", "T\xfcrk\xfc")) +
                mp3_);
        audio::TrackTags tags = audio::readFileTags(tagged, cache_.path());
        QCOMPARE(tags.albumArtist, QString("Çeşitli"));
        QCOMPARE(tags.trackNumber, 3);
        QCOMPARE(tags.genre, QString("Türkü"));

        const QString opus = fixtures::ffmpegFrom(dir_.path() + "/t.wav", dir_.path() + "/t.opus",
                                                  {"-c:a", "libopus", "-metadata", "title=Çiğdem", "-metadata",
                                                   "artist=Sanatçı", "-metadata", "comment=deneme"});
        tags = audio::readFileTags(opus, cache_.path());
        QCOMPARE(tags.title, QString("Çiğdem"));
        QCOMPARE(tags.artist, QString("Sanatçı"));
    }

    // The embedded front cover, else a picture beside the file, is put in
    // the cache once, under a name made of its content.
    void coversGoToTheCache()
    {
        const QByteArray red = jpeg(Qt::red);
        const QString withCover =
            fixtures::writeFile(dir_.path(), "cover.mp3", id3v2(textFrame("TIT2", "K") + apic(red)) + mp3_);
        const audio::TrackTags tags = audio::readFileTags(withCover, cache_.path());
        QVERIFY(tags.coverFile.startsWith(cache_.path() + "/"));
        QFile cached(tags.coverFile);
        QVERIFY(cached.open(QIODevice::ReadOnly));
        // The cached file must equal the embedded picture byte for byte, so a re-encoded copy
        // would fail.
        QCOMPARE(cached.readAll(), red);
        // Reading the same file again must give the same name and add nothing, hence the single
        // file counted next.
        QCOMPARE(audio::readFileTags(withCover, cache_.path()).coverFile, tags.coverFile);
        QCOMPARE(QDir(cache_.path()).entryList(QDir::Files).size(), 1);

        QDir().mkpath(dir_.path() + "/albüm");
        const QString plain = fixtures::writeFile(dir_.path() + "/albüm", "1.mp3", mp3_);
        // Read once before any picture is there. The second read must then find the new one, so an
        // empty answer may not be remembered for the folder.
        QVERIFY(audio::readFileTags(plain, cache_.path()).coverFile.isEmpty());
        const QByteArray blue = jpeg(Qt::blue);
        // The capitals check that the name is matched whatever its case.
        fixtures::writeFile(dir_.path() + "/albüm", "Folder.JPG", blue);
        const QString beside = audio::readFileTags(plain, cache_.path()).coverFile;
        QVERIFY(beside.startsWith(cache_.path() + "/") && beside != tags.coverFile);
        QFile besideFile(beside);
        QVERIFY(besideFile.open(QIODevice::ReadOnly));
        QCOMPARE(besideFile.readAll(), blue);
    }

    // The cache keeps the newest pictures only; what is not a picture is
    // not kept.
    void theCacheStaysSmall()
    {
        // A cache of its own keeps the count below free of what other tests stored.
        QTemporaryDir cache;
        for (int i = 0; i < 70; ++i)
            QVERIFY(!audio::cachePicture(cache.path(), png(i)).isEmpty());
        // Of 70 different pictures 64 remain, so the limit has dropped six.
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files).size(), 64);
        QVERIFY(audio::cachePicture(cache.path(), "<html>not a picture</html>").isEmpty());
    }

    // A cover beside a track is found in a folder named in Windows-1254
    // bytes; a pipe named like a cover is not waited on.
    void coverBesideInAnyFolder()
    {
        // 0xFC, 0xDE and 0xFD do not form valid UTF-8 here, so the folder is made and filled with
        // system calls that take raw bytes.
        const QByteArray folder = QFile::encodeName(dir_.path()) + "/Alb\xfcm \xde\xfdk";
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        // Opening a pipe for reading normally blocks until someone writes, and nobody does here: a
        // search that opened it that way would hang the test.
        QVERIFY(::mkfifo(folder + "/cover.jpg", 0644) == 0);
        const QByteArray green = jpeg(Qt::green);
        const int picture = ::open(folder + "/FRONT.JPG", O_WRONLY | O_CREAT, 0644);
        QVERIFY(picture >= 0 && ::write(picture, green.constData(), green.size()) == green.size());
        ::close(picture);
        // The track itself is never created; its path serves only to say which folder to search.
        const QByteArray found = audio::pictureBeside(fileNameText(folder) + "/1.mp3");
        // Qt cannot remove what it cannot name.
        for (const char* name : {"/FRONT.JPG", "/cover.jpg"})
            ::unlink(folder + name);
        ::rmdir(folder.constData());
        // Compared after the clean-up, because a failed QCOMPARE returns at once and would leave
        // the folder behind.
        QCOMPARE(found, green);
    }

    // The cache never acts through a link and deletes only its own
    // pictures: each case leaves the user's files as they were.
    void theCacheKeepsToItself_data()
    {
        QTest::addColumn<QString>("hostile");
        QTest::newRow("the cache is a link to the user's pictures") << "linked cache";
        QTest::newRow("the user's files and a link inside the cache") << "foreign files";
        QTest::newRow("a dangling link at the next picture's name") << "dangling";
        QTest::newRow("a cache that is not the user's own") << "foreign owner";
    }
    // Each case prepares a cache folder in its own way and sets `kept` to whether storing one more
    // picture should succeed. The checks after the call are shared, apart from those on foreign
    // files.
    void theCacheKeepsToItself()
    {
        QFETCH(QString, hostile);
        QTemporaryDir root;
        const QString pictures = root.path() + "/Resimler";
        const QString cache = root.path() + "/cache";
        QDir().mkpath(pictures);
        // There are more pictures than the 64 the cache keeps, so trimming that reached this
        // folder would show as a lower count.
        for (int i = 0; i < 70; ++i)
            fixtures::writeFile(pictures, QStringLiteral("%1.jpg").arg(i), jpeg(Qt::yellow));
        const QByteArray next = jpeg(Qt::magenta);
        // Works out the name the cache will choose, the SHA-256 of the content in hex, so that a
        // link can be waiting there.
        const QString nextName =
            QString::fromLatin1(QCryptographicHash::hash(next, QCryptographicHash::Sha256).toHex()) + ".jpg";
        bool kept = true;
        if (hostile == "linked cache") {
            QVERIFY(QFile::link(pictures, cache));
            kept = false;
        } else if (hostile == "foreign files") {
            QDir().mkpath(cache);
            for (int i = 0; i < 70; ++i)
                fixtures::writeFile(cache, QStringLiteral("foto%1.jpg").arg(i), jpeg(Qt::cyan));
            // The name has the form of a cached picture, 64 hex digits and an ending, so the name
            // alone cannot tell this link from the cache's own files.
            QVERIFY(QFile::link(pictures + "/0.jpg", cache + "/" + QString(64, u'a') + ".jpg"));
            for (int i = 0; i < 70; ++i)
                QVERIFY(!audio::cachePicture(cache, png(i)).isEmpty());
        } else if (hostile == "dangling") {
            QDir().mkpath(cache);
            // The target does not exist: a write that followed the link would create yeni.jpg
            // among the user's pictures, which is checked for below.
            QVERIFY(QFile::link(pictures + "/yeni.jpg", cache + "/" + nextName));
            kept = false;
        } else {
            if (::geteuid() != 0)
                QSKIP("only the super-user can give a folder away");
            QDir().mkpath(cache);
            QVERIFY(::chown(QFile::encodeName(cache).constData(), 65534, 65534) == 0);
            kept = false;
        }
        const QString cached = audio::cachePicture(cache, next);
        QCOMPARE(!cached.isEmpty(), kept);
        QCOMPARE(QDir(pictures).entryList(QDir::Files).size(), 70);
        QVERIFY(!QFileInfo::exists(pictures + "/yeni.jpg"));
        if (hostile == "foreign files") {
            QCOMPARE(QDir(cache).entryList({"foto*"}, QDir::Files).size(), 70);
            // isSymLink looks at the link itself, so this proves that the entry was neither
            // removed nor replaced by a file.
            QVERIFY(QFileInfo(cache + "/" + QString(64, u'a') + ".jpg").isSymLink());
            // The user's 70 files and the link do not count towards the limit. The cache's own
            // pictures came to 71, 70 PNGs and the new JPEG, so the seven dropped were all PNGs.
            QCOMPARE(QDir(cache).entryList({"*.png"}, QDir::Files).size(), 63);  // and the new one: 64
        }
    }
};

QTEST_MAIN(TstFileTags)
#include "tst_file_tags.moc"
