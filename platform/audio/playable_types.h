#pragma once

#include <QString>
#include <QStringList>

namespace audio {

// The file name extensions of the audio types the player plays, as the
// launcher announces them: how a folder's files are chosen and what the
// add dialog's second filter shows, without opening a file to decide.
inline const QStringList& playableSuffixes()
{
    static const QStringList suffixes{
        QStringLiteral("mp3"),  QStringLiteral("mp2"),  QStringLiteral("wav"),  QStringLiteral("mid"),
        QStringLiteral("midi"), QStringLiteral("kar"),  QStringLiteral("rmi"),  QStringLiteral("aif"),
        QStringLiteral("aiff"), QStringLiteral("aifc"), QStringLiteral("flac"), QStringLiteral("ogg"),
        QStringLiteral("oga"),  QStringLiteral("opus"), QStringLiteral("m4a"),  QStringLiteral("m4b"),
        QStringLiteral("aac"),  QStringLiteral("wma"),  QStringLiteral("wv"),   QStringLiteral("ape"),
        QStringLiteral("mpc"),  QStringLiteral("mka"),  QStringLiteral("weba"), QStringLiteral("tta"),
        QStringLiteral("ac3"),
    };
    return suffixes;
}

inline bool isPlayableName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && playableSuffixes().contains(name.sliced(dot + 1).toLower());
}

}  // namespace audio
