#pragma once

#include <QImage>
#include <QString>
#include <optional>

// The picture at `path` and, where one lies beside it as NAME@2x.EXT, its
// drawing at twice the size for screens scaled by 2. The larger drawing is
// read the first time it is asked for, so a screen at scale 1 never pays
// for it.
class TPicture {
public:
    TPicture() = default;
    explicit TPicture(const QString& path);

    const QImage& Normal() const { return normal_; }
    // Null when there is none.
    const QImage& Doubled() const;

private:
    QImage normal_;
    QString doubledPath_;
    mutable std::optional<QImage> doubled_;
};
