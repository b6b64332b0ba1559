/*
 * Converts between paths as text and the bytes that name files on disk. Paths are taken apart at
 * "/" and handled name by name, since each name may have its own encoding. Bytes become text
 * through legacyText(); diskName() goes the other way by asking the disk which form exists.
 */
#include "platform/text/file_names.h"

#include "platform/text/legacy_text.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool exists(const QByteArray& name)
{
    // lstat() does not follow links, so a symbolic link whose target is gone still counts as an
    // existing name.
    struct stat info {};
    return ::lstat(name.constData(), &info) == 0;
}

}  // namespace

QString fileNameText(QByteArrayView bytes)
{
    QString text;
    qsizetype start = 0;
    // With "<=" an empty last name is handled too, which keeps a closing slash: for "a/" the
    // second round starts at 2, the size, and adds "/" and nothing more.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('/', start);
        if (end < 0)
            end = bytes.size();
        if (start > 0)
            text += u'/';
        text += legacyText(bytes.sliced(start, end - start));
        start = end + 1;
    }
    return text;
}

std::optional<QString> localFileFromUri(QByteArrayView uri)
{
    if (uri.size() < 5 || QByteArrayView(uri.first(5)).compare("file:", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QByteArrayView rest = uri.sliced(5);
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        const QByteArrayView host = rest.first(slash < 0 ? rest.size() : slash);
        if (slash < 0 || !(host.isEmpty() || host == "localhost"))
            return std::nullopt;
        rest = rest.sliced(slash);
    }
    if (!rest.startsWith('/'))
        return std::nullopt;
    // "%00" would end the name the system is given: another file's.
    const QByteArray name = QByteArray::fromPercentEncoding(rest.toByteArray());
    if (name.contains('\0'))
        return std::nullopt;
    return fileNameText(name);
}

QString fromQtFileName(const QString& path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return path;
    const QStringList names = path.split(u'/');
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = names[i];
        if (name.contains(QChar::ReplacementCharacter)) {
            // `text` holds the names already restored, so diskName() can find the folder's real
            // bytes. It is empty for a name directly under the root, as "/x" splits into "" and
            // "x".
            const QByteArray folder = diskName(text.isEmpty() ? QStringLiteral("/") : text);
            if (DIR* entries = ::opendir(folder.constData())) {
                while (const dirent* entry = ::readdir(entries)) {
                    // Entries are compared in the form Qt shows, and the first match is taken;
                    // without a match the name stays as given.
                    if (QFile::decodeName(entry->d_name) == name) {
                        name = legacyText(entry->d_name);
                        break;
                    }
                }
                ::closedir(entries);
            }
        }
        text += (i > 0 ? QStringLiteral("/") : QString()) + name;
    }
    return text;
}

QString absolutePath(const QString& path, const QString& base)
{
    // cleanPath() works on the text alone: "../c" against "/a/b" gives "/a/c", whatever links are
    // on the disk.
    return QDir::cleanPath(path.startsWith(u'/') ? path : base + u'/' + path);
}

QByteArray diskName(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    if (utf8.isEmpty() || exists(utf8))
        return utf8;
    const QStringList names = path.split(u'/');
    QByteArray found;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            found += '/';
        const QByteArray asUtf8 = found + names[i].toUtf8();
        const QByteArray asWindows = toWindows1254(names[i]);
        // `found` holds the bytes chosen so far, so each name is looked for inside its real
        // folder. UTF-8 wins when both forms exist.
        if (!exists(asUtf8) && !asWindows.isEmpty() && exists(found + asWindows))
            found += asWindows;
        else
            found = asUtf8;
    }
    return exists(found) ? found : utf8;
}
