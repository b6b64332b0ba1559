/*
 * Keeps one descriptor and the size measured at opening, and clamps reads to that size.
 */
#include "platform/cue/tag_file.h"

#include "platform/files/descriptors.h"
#include "platform/text/file_names.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cue {

// O_NONBLOCK lets a pipe without a writer open at once, so that fstat() can reject it.
TagFile::TagFile(const QString& path)
    : fd_(::open(diskName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
{
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    size_ = fd_ >= 0 ? info.st_size : 0;
}

TagFile::~TagFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QByteArray TagFile::read(qint64 offset, qint64 n) const
{
    // Past the end this count is negative, so nothing is read.
    return readAt(fd_, offset, std::min(n, size_ - offset));
}

}  // namespace cue
