#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// The text of a tag field whose encoding the file does not state: UTF-8
// where the bytes are valid UTF-8, else Latin-1, as older tools wrote it.
inline QString tagText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text.trimmed();
}
