/*
 * Builds the Turkish sentence shown for each way a file can fail to open or play. The functions
 * keep no state; systemError() sorts errno values into the other messages, so callers need not
 * know the codes.
 */
#include "platform/audio/device_messages.h"

#include "platform/text/display_path.h"

#include <cerrno>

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

QString nulInName(const QString& path)
{
    QString shown = displayPath(path);
    // The replacement is two visible characters, a backslash and a zero, put in after the path has
    // been prepared for display.
    shown.replace(QChar(0), QLatin1String("\\0"));
    return QStringLiteral("\"%1\" açılamaz: adında boş (NUL) karakter var").arg(shown);
}

QString unreadable(const QString& path, const QString& cause)
{
    // Both values go into a single arg() call, which fills the markers in one pass. With chained
    // calls, a file named "a%2.mp3" would have the cause put inside its name.
    return QStringLiteral("\"%1\" okunamadı: %2").arg(displayPath(path), cause);
}

QString systemError(const QString& path, int error)
{
    switch (error) {
    case ENOENT:
    // Some part of the path is not a folder, so nothing can exist below it.
    case ENOTDIR:
        return notFound(path);
    case EACCES:
    case EPERM:
        return noPermission(path);
    case EIO:
        return unreadable(path, QStringLiteral("okuma hatası (disk ya da ağ)"));
    case ELOOP:
        return unreadable(path, QStringLiteral("sembolik bağlar döngü oluşturuyor"));
    case ENAMETOOLONG:
        return unreadable(path, QStringLiteral("yolu çok uzun"));
    case EMFILE:
    case ENFILE:
        return unreadable(path, QStringLiteral("açık dosya sınırına ulaşıldı"));
    case ENOMEM:
        return unreadable(path, QStringLiteral("bellek yetmedi"));
    case ETIMEDOUT:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
        return unreadable(path, QStringLiteral("bulunduğu ağ klasörüne ulaşılamıyor"));
    case ENXIO:
    case ENODEV:
        return unreadable(path, QStringLiteral("aygıtı yok"));
    // The number is kept so that an unlisted error can still be looked up: EINVAL on Linux ends in
    // "sistem hatası 22".
    default:
        return unreadable(path, QStringLiteral("sistem hatası %1").arg(error));
    }
}

// The FFmpeg opener also gives this for a container it can read but that has no audio stream it
// can decode.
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
    // The two literals join into one, so the space before the break must stay.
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
