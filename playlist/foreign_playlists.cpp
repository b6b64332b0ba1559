/*
 * Turns the bytes of another player's playlist into absolute local paths, and writes M3U8 lists.
 * The path's extension alone chooses the reader. The M3U and PLS readers share one line splitter
 * and entryPath, while XSPF goes through an XML reader. Each collects into a Taken, which enforces
 * the entry limit. Entries are not checked for existence, except where a backslash makes the path
 * ambiguous.
 */
#include "playlist/foreign_playlists.h"

#include "platform/text/display_path.h"
#include "platform/text/file_names.h"
#include "platform/text/legacy_text.h"
#include "platform/toolkit/errors.h"
#include "playlist/playlist_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

#include <QLocale>

#include <algorithm>
#include <optional>
#include <vector>
#include <sys/stat.h>

namespace {

enum class Kind { M3u, M3u8, Pls, Xspf, None };

// Only the text after the last dot counts, in either case: "Mix.2.PLS" is Pls. The content is not
// looked at.
Kind kindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("m3u"))
        return Kind::M3u;
    if (suffix == QLatin1String("m3u8"))
        return Kind::M3u8;
    if (suffix == QLatin1String("pls"))
        return Kind::Pls;
    if (suffix == QLatin1String("xspf"))
        return Kind::Xspf;
    return Kind::None;
}

// Calls `take` with each line, trimmed, without keeping them.
template <typename Take>
void forEachLine(QByteArrayView bytes, Take take)
{
    // Left in place, the byte-order mark would hide a "#" at the start of the first line, and
    // "#EXTM3U" would pass for an entry.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    qsizetype start = 0;
    // Runs one step past the last byte so that a last line without a line end is delivered too. CR
    // LF gives an extra empty line, which the callers skip.
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        take(bytes.sliced(start, i - start).trimmed());
        start = i + 1;
    }
}

// Entries as they are read: up to kMaxForeignEntries kept, the rest
// counted.
class Taken {
public:
    void add(std::optional<QString> path)
    {
        // An entry that names no local file neither takes a place nor counts as left out.
        if (!path)
            return;
        if (list_.entries.size() < kMaxForeignEntries)
            list_.entries << std::move(*path);
        else
            ++list_.leftOut;
    }
    bool full() const { return list_.entries.size() >= kMaxForeignEntries; }
    void countLeftOut() { ++list_.leftOut; }
    // Empties the object, so it is the last call made on it.
    ForeignList take() { return std::move(list_); }

private:
    ForeignList list_;
};

bool hasScheme(QByteArrayView entry)
{
    const qsizetype colon = entry.indexOf(':');
    // Also covers no colon at all, where indexOf gives -1.
    if (colon < 2)  // "C:" is a Windows drive, not a scheme
        return false;
    for (qsizetype i = 0; i < colon; ++i)
        if (!QChar::isLetterOrNumber(static_cast<unsigned char>(entry[i])) && entry[i] != '+' && entry[i] != '-' &&
            entry[i] != '.')
            return false;
    return true;
}

bool exists(const QString& path)
{
    struct stat info {};
    return ::stat(diskName(path).constData(), &info) == 0;
}

// An entry as written in the list: a "file:" address or a path, absolute
// or from the list's folder; a Windows list's backslashes are read as
// separators where the path as written names nothing.
std::optional<QString> entryPath(QByteArrayView entry, bool utf8, const QString& folder)
{
    // Must come before the scheme test, which would turn a "file:" address away.
    if (const auto file = localFileFromUri(entry))
        return QDir::cleanPath(*file);
    if (hasScheme(entry))
        return std::nullopt;
    QString path = utf8 ? QString::fromUtf8(entry) : legacyText(entry);
    // A backslash is a legal character in a file name here, so an existing file with that exact
    // name wins over the Windows reading.
    if (path.contains(u'\\') && !exists(absolutePath(path, folder)))
        path.replace(u'\\', u'/');
    return absolutePath(path, folder);
}

ForeignList readM3u(QByteArrayView bytes, bool utf8, const QString& folder)
{
    Taken taken;
    forEachLine(bytes, [&](QByteArrayView line) {
        if (line.isEmpty() || line.startsWith('#'))
            return;
        // Past the limit a line is only counted, which spares decoding it and looking on the disk.
        if (taken.full())
            taken.countLeftOut();  // a web address past the limit counts too
        else
            taken.add(entryPath(line, utf8, folder));
    });
    return taken.take();
}

// "FileN=" lines in the order of N; of two lines with one N, the first.
// Only the kMaxForeignEntries lowest numbers are kept while reading.
ForeignList readPls(QByteArrayView bytes, const QString& folder)
{
    struct File {
        long long n;
        qsizetype line;
        // Points into the list's bytes, which must outlive the heap.
        QByteArrayView entry;
    };
    const auto before = [](const File& a, const File& b) { return a.n != b.n ? a.n < b.n : a.line < b.line; };
    std::vector<File> kept;  // a heap whose top is the last kept
    qsizetype files = 0;
    qsizetype lineNumber = 0;
    forEachLine(bytes, [&](QByteArrayView line) {
        ++lineNumber;
        const qsizetype equals = line.indexOf('=');
        // The "=" stands at 5 or later only when something follows "file": "File1=" has it at 5,
        // "File=" at 4.
        if (equals < 5 || QByteArrayView(line.first(4)).compare("file", Qt::CaseInsensitive) != 0)
            return;
        bool number = false;
        const long long n = line.sliced(4, equals - 4).toLongLong(&number);
        if (!number)
            return;
        ++files;
        const File file{n, lineNumber, line.sliced(equals + 1).trimmed()};
        // Once full, the top is the highest number kept. A line that does not come before it is
        // dropped; otherwise it takes the top's place.
        if (static_cast<qsizetype>(kept.size()) == kMaxForeignEntries) {
            if (!before(file, kept.front()))
                return;
            std::pop_heap(kept.begin(), kept.end(), before);
            kept.back() = file;
        } else {
            kept.push_back(file);
        }
        std::push_heap(kept.begin(), kept.end(), before);
    });
    // Sorting puts equal numbers side by side, earliest line first, so the loop below need only
    // compare neighbours.
    std::sort_heap(kept.begin(), kept.end(), before);
    Taken taken;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (i == 0 || kept[i].n != kept[i - 1].n)
            taken.add(entryPath(kept[i].entry, false, folder));
    ForeignList list = taken.take();
    // Counts the numbered lines the heap turned away: 100003 such lines leave out 3. Repeated
    // numbers dropped above are not included.
    list.leftOut = files - static_cast<qsizetype>(kept.size());
    return list;
}

ForeignList readXspf(const QString& path, const QByteArray& bytes, const QString& folder)
{
    Taken taken;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("location")) {
            const QString text = xml.readElementText().trimmed();
            if (taken.full()) {
                taken.countLeftOut();
                continue;
            }
            const QByteArray location = text.toUtf8();
            std::optional<QString> entry = localFileFromUri(location);
            // The scheme is looked for before percent-decoding, so an encoded colon cannot make
            // one. "My%20Song.mp3" becomes "My Song.mp3".
            if (!entry && !hasScheme(location))  // relative to the list
                entry = fileNameText(QByteArray::fromPercentEncoding(location));
            if (entry)
                taken.add(absolutePath(*entry, folder));
        }
    }
    // The loop ends on an error as well as at the end, so this check keeps a broken list from
    // passing as a short one.
    if (xml.hasError())
        throw EStreamError(QStringLiteral("\"%1\" bozuk: XSPF listesi okunamıyor (%2. satır)")
                               .arg(displayPath(path))
                               .arg(xml.lineNumber()));
    return taken.take();
}

}  // namespace

bool isForeignPlaylist(const QString& path)
{
    return kindOf(path) != Kind::None;
}

// The path only gives the kind and the name in an error message; it is not opened here. An unknown
// extension gives an empty list, not an error.
ForeignList decodeForeignPlaylist(const QString& path, const QByteArray& bytes, const QString& folder)
{
    switch (kindOf(path)) {
    case Kind::M3u:
        return readM3u(bytes, false, folder);
    case Kind::M3u8:
        return readM3u(bytes, true, folder);
    case Kind::Pls:
        return readPls(bytes, folder);
    case Kind::Xspf:
        return readXspf(path, bytes, folder);
    case Kind::None:
        break;
    }
    return {};
}

ForeignList readForeignPlaylist(const QString& path)
{
    // Made absolute first, so that the folder handed on for relative entries is absolute as well.
    const QString absolute = absolutePath(path, QDir::currentPath());
    return decodeForeignPlaylist(absolute, readPlaylistFile(absolute), QFileInfo(absolute).path());
}

QByteArray encodeM3u8(const QStringList& entries)
{
    QByteArray bytes = "#EXTM3U\n";
    for (const QString& entry : entries)
        bytes += entry.toUtf8() + '\n';
    return bytes;
}

QString leftOutMessage(const QString& path, qsizetype leftOut)
{
    // The numbers are grouped the Turkish way whatever the system's locale: 100000 shows as
    // 100.000.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // One arg call fills all three places, so a "%2" inside the path is not taken for a place.
    return QStringLiteral("\"%1\" listesinin ilk %2 girdisi alındı; kalan %3 girdi alınmadı.")
        .arg(displayPath(path), turkish.toString(kMaxForeignEntries), turkish.toString(leftOut));
}
