#include "playlist/playlist_file.h"

#include "platform/files/descriptors.h"
#include "platform/text/display_path.h"
#include "platform/text/file_names.h"
#include "platform/text/legacy_text.h"
#include "platform/toolkit/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isAscii(QByteArrayView line)
{
    for (const char byte : line)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

// The system's text for an error, without trailing blanks, line breaks and
// full stops.
QString systemMessage(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u'.'))
        text.chop(1);
    return text;
}

[[noreturn]] void cannotCreate(const QString& path, int error)
{
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(displayPath(path), systemMessage(error)));
}

[[noreturn]] void cannotOpen(const QString& path, const QString& cause)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(displayPath(path), cause));
}

}  // namespace

QByteArray encodePlaylist(const QStringList& entries)
{
    QByteArray bytes;
    for (const QString& entry : entries) {
        bytes += entry.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QString decodePlaylistLine(QByteArrayView line)
{
    if (isAscii(line))
        return QString::fromLatin1(line);
    // A byte-order mark is text like any other: kept where it stands.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(line);
    if (!utf8.hasError())
        return text;
    return fromWindows1254(line);
}

QStringList decodePlaylist(const QByteArray& bytes)
{
    QStringList entries;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end && *p != '\0') {
        const char* start = p;
        while (p < end && *p != '\r' && *p != '\n' && *p != '\0')
            ++p;
        entries << decodePlaylistLine(QByteArrayView(start, p - start));
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
    return entries;
}

namespace {

// The file a path names once symbolic links are followed; the path itself
// when it names nothing yet. A dangling link names the file it points to.
QByteArray resolveLinks(const QByteArray& path, int& error)
{
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n < 0) {
            error = errno;
            return {};
        }
        target.truncate(n);
        if (!target.startsWith('/'))
            target = current.left(current.lastIndexOf('/') + 1) + target;
        current = target;
    }
    error = ELOOP;
    return {};
}

// A temporary name in the target's folder that fits whenever the target's
// name does: ".NAME.XXXXXX", NAME cut short enough.
QByteArray temporaryName(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    const QByteArray name = target.mid(slash + 1);
    constexpr qsizetype kNameMax = NAME_MAX;
    return folder + '.' + name.left(kNameMax - 8) + ".XXXXXX";
}

void syncFolderOf(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : target.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

[[noreturn]] void writeFailed()
{
    throw EWriteError(QStringLiteral("Stream write error"));
}

// The folder takes no temporary file: the file is replaced where it is.
void writeInPlace(const QByteArray& target, const QByteArray& bytes)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        writeFailed();
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written)
        writeFailed();
}

}  // namespace

void writePlaylistFile(const QString& path, const QByteArray& bytes)
{
    // A file bigger than the process may write fails the write instead of
    // ending the program.
    static const bool ignoringFileSizeSignal = [] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    Q_UNUSED(ignoringFileSizeSignal);

    int error = 0;
    const QByteArray target = resolveLinks(diskName(path), error);
    if (target.isEmpty())
        cannotCreate(path, error);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        cannotCreate(path, EISDIR);
    // A file the user may not write is not replaced, even where its folder
    // would let a new file take its place.
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        cannotCreate(path, errno);

    QByteArray temporary = temporaryName(target);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        if (!exists)
            cannotCreate(path, errno);
        writeInPlace(target, bytes);
        return;
    }
    // The new file gets the old one's permissions, owner and group, or the
    // usual permissions.
    mode_t mode = existing.st_mode & 07777;
    if (exists) {
        // Refused unless the process may give the file away: it then stays
        // the process's own.
        [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.constData());
        writeFailed();
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.constData());
        cannotCreate(path, renameError);
    }
    syncFolderOf(target);
}

QByteArray readPlaylistFile(const QString& path)
{
    const QByteArray name = diskName(path);
    // Checked before opening, so a pipe or a device never blocks the window.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        cannotOpen(path, systemMessage(errno));
    if (S_ISDIR(info.st_mode))
        cannotOpen(path, systemMessage(EISDIR));
    if (!S_ISREG(info.st_mode))
        cannotOpen(path, QStringLiteral("Not a regular file"));
    if (info.st_size > kMaxPlaylistBytes)
        cannotOpen(path, QStringLiteral("Müzik listesi dosyası %1 MB'tan büyük").arg(kMaxPlaylistBytes >> 20));
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        cannotOpen(path, systemMessage(errno));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        cannotOpen(path, file.errorString());
    }
    // A read that stops early gives the entries of the bytes it got.
    return file.readAll();
}
