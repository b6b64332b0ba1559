/*
 * Lists the usual Linux places of SoundFonts and picks the first usable file from a list of
 * candidates.
 */
#include "platform/audio/sound_fonts.h"

#include <QFileInfo>

namespace audio {

QStringList standardSoundFontPaths()
{
    return {
        QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
        QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"),
        QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
        QStringLiteral("/usr/share/sounds/sf3/default-GM.sf3"),
        QStringLiteral("/usr/share/sounds/sf3/MuseScore_General.sf3"),
        QStringLiteral("/usr/share/soundfonts/default.sf2"),
        QStringLiteral("/usr/share/soundfonts/FluidR3_GM.sf2"),
    };
}

QString findSoundFont(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        // A link to a font counts as a file; a folder or a dangling link is passed over.
        if (info.isFile() && info.isReadable())
            return info.absoluteFilePath();
    }
    return {};
}

}  // namespace audio
