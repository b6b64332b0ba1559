#include "platform/audio/device_messages.h"

#include "platform/text/display_path.h"

namespace audio::messages {

QString notFound(const QString& path)
{
    return QStringLiteral("\"%1\" bulunamadı").arg(displayPath(path));
}

QString noPermission(const QString& path)
{
    return QStringLiteral("\"%1\" dosyasını okuma izniniz yok").arg(displayPath(path));
}

QString notARegularFile(const QString& path)
{
    return QStringLiteral("\"%1\" bir dosya değil (klasör, boru ya da aygıt)").arg(displayPath(path));
}

QString unreadable(const QString& path, const QString& cause)
{
    return QStringLiteral("\"%1\" okunamadı: %2").arg(displayPath(path), cause);
}

QString unknownKind(const QString& path)
{
    return QStringLiteral("\"%1\" bilinen türde bir ses dosyası değil").arg(displayPath(path));
}

QString damaged(const QString& path, const QString& cause)
{
    return QStringLiteral("\"%1\" bozuk: %2").arg(displayPath(path), cause);
}

QString noSoundFont(const QString& path)
{
    return QStringLiteral("\"%1\" çalınamıyor: MIDI için SoundFont bulunamadı; "
                          "\"fluid-soundfont-gm\" paketini kurun")
        .arg(displayPath(path));
}

QString noSoundServer(const QString& path, const QString& cause)
{
    return QStringLiteral("\"%1\" çalınamıyor: ses sunucusuna bağlanılamadı (%2); "
                          "PulseAudio ya da PipeWire çalışmıyor")
        .arg(displayPath(path), cause);
}

QString outputFailed(const QString& path, const QString& cause)
{
    return QStringLiteral("\"%1\" çalınamıyor: ses çıkışı açılamadı (%2)").arg(displayPath(path), cause);
}

}  // namespace audio::messages
