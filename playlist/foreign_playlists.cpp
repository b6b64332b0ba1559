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

#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

enum class Kind { M3u, M3u8, Pls, Xspf, None };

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

QList<QByteArrayView> lines(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QList<QByteArrayView> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        result << bytes.sliced(start, i - start).trimmed();
        start = i + 1;
    }
    return result;
}

bool hasScheme(QByteArrayView entry)
{
    const qsizetype colon = entry.indexOf(':');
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
    if (const auto file = localFileFromUri(entry))
        return QDir::cleanPath(*file);
    if (hasScheme(entry))
        return std::nullopt;
    QString path = utf8 ? QString::fromUtf8(entry) : legacyText(entry);
    if (path.contains(u'\\') && !exists(absolutePath(path, folder)))
        path.replace(u'\\', u'/');
    return absolutePath(path, folder);
}

QStringList readM3u(QByteArrayView bytes, bool utf8, const QString& folder)
{
    QStringList entries;
    for (QByteArrayView line : lines(bytes))
        if (!line.isEmpty() && !line.startsWith('#'))
            if (const auto path = entryPath(line, utf8, folder))
                entries << *path;
    return entries;
}

// "FileN=" lines in the order of N.
QStringList readPls(QByteArrayView bytes, const QString& folder)
{
    std::map<long long, QByteArrayView> files;
    for (QByteArrayView line : lines(bytes)) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 5 || QByteArrayView(line.first(4)).compare("file", Qt::CaseInsensitive) != 0)
            continue;
        bool number = false;
        const long long n = line.sliced(4, equals - 4).toLongLong(&number);
        if (number)
            files.emplace(n, line.sliced(equals + 1).trimmed());
    }
    QStringList entries;
    for (const auto& [n, entry] : files)
        if (const auto path = entryPath(entry, false, folder))
            entries << *path;
    return entries;
}

QStringList readXspf(const QString& path, const QByteArray& bytes, const QString& folder)
{
    QStringList entries;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("location")) {
            const QString text = xml.readElementText().trimmed();
            const QByteArray location = text.toUtf8();
            std::optional<QString> entry = localFileFromUri(location);
            if (!entry && !hasScheme(location))  // relative to the list
                entry = fileNameText(QByteArray::fromPercentEncoding(location));
            if (entry)
                entries << absolutePath(*entry, folder);
        }
    }
    if (xml.hasError())
        throw EStreamError(QStringLiteral("\"%1\" bozuk: XSPF listesi okunamıyor (%2. satır)")
                               .arg(displayPath(path))
                               .arg(xml.lineNumber()));
    return entries;
}

}  // namespace

bool isForeignPlaylist(const QString& path)
{
    return kindOf(path) != Kind::None;
}

QStringList decodeForeignPlaylist(const QString& path, const QByteArray& bytes, const QString& folder)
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

QStringList readForeignPlaylist(const QString& path)
{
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
