/*
 * Loads the plain drawing at once and the larger one on demand.
 */
#include "platform/toolkit/tpicture.h"

#include <QFileInfo>

TPicture::TPicture(const QString& path) : normal_(path)
{
    const QFileInfo file(path);
    doubledPath_ = file.path() + u'/' + file.completeBaseName() + QStringLiteral("@2x.") + file.suffix();
}

const QImage& TPicture::Doubled() const
{
    // A missing file is remembered as a null image, so the disk is checked once.
    if (!doubled_)
        doubled_ = QFileInfo::exists(doubledPath_) ? QImage(doubledPath_) : QImage();
    return *doubled_;
}
