#pragma once

#include <QByteArray>
#include <QString>

namespace cue {

// A regular file opened for reading parts of it; anything else (a folder,
// a pipe, a device) reads as empty and never blocks.
class TagFile {
public:
    explicit TagFile(const QString& path);
    ~TagFile();
    TagFile(const TagFile&) = delete;
    TagFile& operator=(const TagFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    qint64 size() const { return size_; }
    // Up to `n` bytes from `offset`.
    QByteArray read(qint64 offset, qint64 n) const;

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

}  // namespace cue
