#include "platform/audio/covers.h"

#include "platform/files/descriptors.h"
#include "platform/text/file_names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace audio {
namespace {

// The cache holds at most this many pictures.
constexpr int kMaxCachedPictures = 64;

// The whole of a regular file of at most kMaxPictureBytes; empty for
// anything else. A pipe named like a picture never blocks.
QByteArray readPicture(int folder, const QByteArray& name)
{
    const FileDescriptor file(::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        info.st_size > kMaxPictureBytes)
        return {};
    return readAt(file.get(), 0, info.st_size);
}

// A name the cache gives: 64 hexadecimal digits and ".jpg" or ".png".
bool isCacheName(QByteArrayView name)
{
    if (name.size() != 68 || !(name.endsWith(".jpg") || name.endsWith(".png")))
        return false;
    return std::all_of(name.begin(), name.begin() + 64,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The cache folder, opened without following a link and only when it is
// the user's own; made (private) when it is not there.
int openCache(const QByteArray& cache)
{
    const qsizetype slash = cache.lastIndexOf('/');
    if (slash > 0)
        QDir().mkpath(QFile::decodeName(cache.first(slash)));
    ::mkdir(cache.constData(), 0700);
    const int folder = ::open(cache.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (folder >= 0 && (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid())) {
        ::close(folder);
        return -1;
    }
    return folder;
}

// Deletes the cache's own pictures past the newest kMaxCachedPictures:
// regular files with the cache's names, nothing else.
void keepSmall(int folder)
{
    const int listed = ::dup(folder);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    std::vector<std::pair<timespec, QByteArray>> pictures;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        struct stat info {};
        if (isCacheName(name) && ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            pictures.emplace_back(info.st_mtim, name);
    }
    ::closedir(dir);
    if (pictures.size() <= kMaxCachedPictures)
        return;
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec > b.first.tv_sec : a.first.tv_nsec > b.first.tv_nsec;
    });
    for (std::size_t i = kMaxCachedPictures; i < pictures.size(); ++i)
        ::unlinkat(folder, pictures[i].second.constData(), 0);
}

}  // namespace

bool isPicture(const QByteArray& data)
{
    return data.startsWith("\xFF\xD8\xFF") || data.startsWith("\x89PNG\r\n\x1A\n");
}

QByteArray pictureBeside(const QString& path)
{
    const FileDescriptor folder(::open(diskName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return {};
    for (const char* base : {"cover", "folder", "front"}) {
        const QByteArray lower(base);
        const QByteArray capitalised = lower.first(1).toUpper() + lower.sliced(1);
        for (const QByteArray& stem : {lower, capitalised, lower.toUpper()})
            for (const char* suffix : {".jpg", ".jpeg", ".png", ".JPG", ".JPEG", ".PNG"}) {
                const QByteArray picture = readPicture(folder.get(), stem + suffix);
                if (!picture.isEmpty())
                    return picture;
            }
    }
    return {};
}

QString standardCoverCache()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/ezgilik");
}

QString cachePicture(const QString& cache, const QByteArray& picture)
{
    if (!isPicture(picture) || picture.size() > kMaxPictureBytes)
        return {};
    const QByteArray name = QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex() +
                            (picture.startsWith("\x89PNG") ? ".png" : ".jpg");
    const QString path = cache + u'/' + QString::fromLatin1(name);
    const FileDescriptor folder(openCache(QFile::encodeName(cache)));
    if (folder.get() < 0)
        return {};
    struct stat info {};
    if (::fstatat(folder.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return S_ISREG(info.st_mode) ? path : QString();  // a link or anything else there is left alone

    // Written under a name of its own, then linked to its place, which
    // fails rather than replace whatever may have come there meanwhile.
    const QByteArray partial = '.' + name + '.' + QByteArray::number(::gettid());
    ::unlinkat(folder.get(), partial.constData(), 0);
    const int fd = ::openat(folder.get(), partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    const bool written = writeAll(fd, picture);
    const bool closed = ::close(fd) == 0;
    const bool placed = written && closed && ::linkat(folder.get(), partial.constData(), folder.get(), name.constData(), 0) == 0;
    ::unlinkat(folder.get(), partial.constData(), 0);
    if (!placed)
        return {};
    keepSmall(folder.get());
    return path;
}

}  // namespace audio
