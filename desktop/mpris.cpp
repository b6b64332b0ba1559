#include "desktop/mpris.h"

#include "desktop/app_info.h"
#include "desktop/player_control.h"
#include "desktop/single_instance.h"
#include "platform/text/file_names.h"
#include "platform/text/track_title.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace desktop {
namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The id of a track: an object path under the application's id.
QDBusObjectPath trackId(int number)
{
    QString path;
    for (const QString& part : QString::fromLatin1(kAppId).split(u'.')) {
        path += u'/';
        for (QChar c : part)
            path += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' ? c : QChar(u'_');
    }
    return QDBusObjectPath(path + QStringLiteral("/track/") + QString::number(number));
}

QString statusName(Playback playback)
{
    switch (playback) {
    case Playback::Playing:
        return QStringLiteral("Playing");
    case Playback::Paused:
        return QStringLiteral("Paused");
    case Playback::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

// The metadata for a state: no track while none is open, else its id,
// address, title, length in microseconds, and what else the file's tags
// give (artists and genres as lists) and its cover. A path longer than the
// system takes (a hostile list's line of megabytes, being tried) names no
// file, and no track.
QVariantMap mprisMetadata(const PlayerState& state, int trackNumber)
{
    if (state.file.isEmpty() || state.file.size() > PATH_MAX)
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")))}};
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(trackNumber))},
        // The file's real bytes, which need not be UTF-8.
        {QStringLiteral("xesam:url"), QStringLiteral("file://") + QString::fromLatin1(diskName(state.file).toPercentEncoding("/"))},
        {QStringLiteral("xesam:title"), trackTitle(state.title, state.file)},
        {QStringLiteral("mpris:length"), qlonglong(state.lengthMs * 1000)},
    };
    if (!state.artist.isEmpty())
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{state.artist});
    if (!state.album.isEmpty())
        metadata.insert(QStringLiteral("xesam:album"), state.album);
    if (!state.albumArtist.isEmpty())
        metadata.insert(QStringLiteral("xesam:albumArtist"), QStringList{state.albumArtist});
    if (!state.genre.isEmpty())
        metadata.insert(QStringLiteral("xesam:genre"), QStringList{state.genre});
    if (state.trackNumber > 0)
        metadata.insert(QStringLiteral("xesam:trackNumber"), state.trackNumber);
    if (!state.coverFile.isEmpty())
        metadata.insert(QStringLiteral("mpris:artUrl"),
                        QStringLiteral("file://") + QString::fromLatin1(state.coverFile.toUtf8().toPercentEncoding("/")));
    return metadata;
}

// org.mpris.MediaPlayer2: the application as a whole.
class RootInterface : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    RootInterface(QObject* busObject, PlayerControl& control) : QDBusAbstractAdaptor(busObject), control_(control) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Ezgilik"); }
    QString desktopEntry() const { return QString::fromLatin1(kAppId); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const { return QString::fromLatin1(kMimeTypes).split(u';'); }

public slots:
    void Raise()
    {
        QTimer::singleShot(0, this, [this] { control_.raise(); });
    }
    void Quit()
    {
        QTimer::singleShot(0, this, [this] { control_.quit(); });
    }

private:
    PlayerControl& control_;
};

// org.mpris.MediaPlayer2.Player: the transport and what it plays.
class PlayerInterface : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    PlayerInterface(QObject* busObject, PlayerControl& control)
        : QDBusAbstractAdaptor(busObject), control_(control), shown_(control.state())
    {
        control_.watch([this] { announceChanges(); });
    }
    // The player outlives the interfaces (its window goes after the bus
    // object): it is told to stop telling.
    ~PlayerInterface() override { control_.watch({}); }

    QString playbackStatus() const { return statusName(control_.state().playback); }
    // The player plays at its one rate; a client that sets 0.0 asks for a
    // pause, as MPRIS has it, and any other rate is left as it is.
    double rate() const { return 1.0; }
    void setRate(double rate)
    {
        if (rate == 0.0)
            Pause();
    }
    QVariantMap metadata() const
    {
        // A track opened since the last announcement has the number that
        // announcement gives it.
        const PlayerState now = control_.state();
        return mprisMetadata(now, now.file == shown_.file ? trackNumber_ : trackNumber_ + 1);
    }
    double volume() const { return control_.state().volume; }
    void setVolume(double volume)
    {
        control_.setVolume(std::clamp(std::isnan(volume) ? 0.0 : volume, 0.0, 1.0));
        announceChanges();
    }
    qlonglong position() const { return control_.state().positionMs * 1000; }
    bool canGoNext() const { return control_.state().canGoNext; }
    bool canGoPrevious() const { return control_.state().canGoPrevious; }
    bool canPlay() const { return control_.state().canPlay; }
    bool canPause() const { return control_.state().canPause; }
    bool canSeek() const { return false; }
    bool canControl() const { return true; }

public slots:
    void Play()
    {
        later([this](const PlayerState& state) {
            if (state.playback == Playback::Paused && state.canPause)
                control_.click(Button::Pause);  // resumes
            else if (state.playback == Playback::Stopped && state.canPlay)
                control_.click(Button::Play);
        });
    }
    void Pause()
    {
        later([this](const PlayerState& state) {
            if (state.playback == Playback::Playing && state.canPause)
                control_.click(Button::Pause);
        });
    }
    void PlayPause()
    {
        later([this](const PlayerState& state) {
            if (state.playback == Playback::Stopped ? state.canPlay : state.canPause)
                control_.click(state.playback == Playback::Stopped ? Button::Play : Button::Pause);
        });
    }
    void Stop()
    {
        later([this](const PlayerState& state) {
            if (state.canStop)
                control_.click(Button::Stop);
        });
    }
    void Next()
    {
        later([this](const PlayerState& state) {
            if (state.canGoNext)
                control_.click(Button::Next);
        });
    }
    void Previous()
    {
        later([this](const PlayerState& state) {
            if (state.canGoPrevious)
                control_.click(Button::Previous);
        });
    }
    // The player does not seek.
    void Seek(qlonglong Offset) { Q_UNUSED(Offset) }
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) { Q_UNUSED(TrackId) Q_UNUSED(Position) }
    // A local file is added and played as a file handed to the player is.
    void OpenUri(const QString& Uri, const QDBusMessage& message)
    {
        const auto refuse = [&message](QDBusError::ErrorType type, const QString& why) {
            message.setDelayedReply(true);
            QDBusConnection::sessionBus().send(message.createErrorReply(type, why));
        };
        const std::optional<QString> path = localFileFromUri(Uri.toUtf8());
        if (!path) {
            // "%00" would cut the name short: "b.wav%00.mp3" is not b.wav.
            if (QByteArray::fromPercentEncoding(Uri.toUtf8()).contains('\0'))
                return refuse(QDBusError::InvalidArgs,
                              QStringLiteral("A file name cannot hold a NUL character (%00)."));
            return refuse(QDBusError::NotSupported, QStringLiteral("Only file: addresses can be opened."));
        }
        QTimer::singleShot(0, this, [this, path = *path] {
            control_.openFiles({path});
            announceChanges();
        });
    }

signals:
    void Seeked(qlonglong Position);

private:
    // Runs a transport action on the next turn of the event loop, after the
    // call has been answered, with the state then; what changed is
    // announced at once.
    void later(std::function<void(const PlayerState&)> action)
    {
        QTimer::singleShot(0, this, [this, action = std::move(action)] {
            action(control_.state());
            announceChanges();
        });
    }

    // Sends PropertiesChanged for the properties that differ from those
    // last shown. The position is left out, as MPRIS asks.
    void announceChanges()
    {
        const PlayerState now = control_.state();
        QVariantMap changed;
        if (now.playback != shown_.playback)
            changed.insert(QStringLiteral("PlaybackStatus"), statusName(now.playback));
        if (now.file != shown_.file || now.title != shown_.title || now.artist != shown_.artist ||
            now.album != shown_.album || now.albumArtist != shown_.albumArtist || now.genre != shown_.genre ||
            now.trackNumber != shown_.trackNumber || now.coverFile != shown_.coverFile ||
            now.lengthMs != shown_.lengthMs) {
            if (now.file != shown_.file && !now.file.isEmpty())
                ++trackNumber_;
            changed.insert(QStringLiteral("Metadata"), mprisMetadata(now, trackNumber_));
        }
        if (now.volume != shown_.volume)
            changed.insert(QStringLiteral("Volume"), now.volume);
        const auto announce = [&changed](const char* name, bool now, bool shown) {
            if (now != shown)
                changed.insert(QString::fromLatin1(name), now);
        };
        announce("CanGoNext", now.canGoNext, shown_.canGoNext);
        announce("CanGoPrevious", now.canGoPrevious, shown_.canGoPrevious);
        announce("CanPlay", now.canPlay, shown_.canPlay);
        announce("CanPause", now.canPause, shown_.canPause);
        shown_ = now;
        if (changed.isEmpty())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << kPlayerInterface << changed << QStringList();
        QDBusConnection::sessionBus().send(signal);
    }

    PlayerControl& control_;
    PlayerState shown_;
    int trackNumber_ = 0;
};

}  // namespace

void addMprisInterfaces(QObject* busObject, PlayerControl& control)
{
    new RootInterface(busObject, control);
    new PlayerInterface(busObject, control);
}

}  // namespace desktop

#include "mpris.moc"
