#include "platform/cue/tag_file.h"

#include "platform/text/file_names.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cue {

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
    if (fd_ < 0 || offset < 0 || n <= 0)
        return {};
    n = std::min(n, size_ - offset);
    if (n <= 0)
        return {};
    QByteArray bytes(static_cast<qsizetype>(n), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd_, bytes.data() + done, static_cast<size_t>(bytes.size() - done), offset + done);
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

}  // namespace cue
