// The media-player interfaces as a desktop sees them over the session bus:
// which button each method clicks in each state, what the properties say
// and when their changes are announced. The player behind them is a
// scripted one; the calls go over a private session bus.

#include "desktop/app_info.h"
#include "desktop/mpris.h"
#include "desktop/player_control.h"
#include "desktop/single_instance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

using desktop::Button;
using desktop::Playback;

namespace {

const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Stands in for the window: the tests write `now` and call tell(), the interfaces read state() and
// call the other methods, and each such action leaves one entry in `log` for comparison.
class ScriptedPlayer : public desktop::PlayerControl {
public:
    desktop::PlayerState now;
    QStringList log;

    void openFiles(const QStringList& paths) override { log << "open " + paths.join(u','); }
    void raise() override { log << "raise"; }
    desktop::PlayerState state() const override { return now; }
    // Keeps the callback that the interfaces register. Until that has happened `tell` is empty,
    // and calling it would throw, so object_ must exist before a test uses it.
    void watch(std::function<void()> changed) override { tell = std::move(changed); }
    // Tells the interfaces that `now` has changed, as the window does.
    std::function<void()> tell;
    void click(Button button) override
    {
        // Indexed by the enum's value, so the names must stand in the order of desktop::Button.
        static const char* names[] = {"Play", "Pause", "Stop", "Next", "Previous"};
        log << names[static_cast<int>(button)];
    }
    void quit() override { log << "quit"; }
    void setVolume(double volume) override
    {
        log << QString::number(volume);
        // The new volume is stored without a call to tell(), so a test that waits for an
        // announcement after a write relies on the interfaces to make it themselves.
        now.volume = volume;
    }
};

}  // namespace

// Sets what the buttons would do: "all", "none", or "sound" (only Stop and
// Pause, as for a track sounding after the list was cleared).
void enable(desktop::PlayerState& state, const QString& which)
{
    // With "sound", these three become false while canPause and canStop stay true; "none" clears
    // all five.
    state.canPlay = state.canGoNext = state.canGoPrevious = which == "all";
    state.canPause = state.canStop = which != "none";
}

class TstMpris : public QObject {
    Q_OBJECT
    ScriptedPlayer player_;
    std::unique_ptr<desktop::SingleInstance> object_;
    QString service_;
    // The changed properties of each PropertiesChanged signal, oldest first, as
    // propertiesChanged() received them.
    QList<QVariantMap> announced_;

    // A call from another connection, as a desktop makes it; the player
    // answers on this thread meanwhile.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service_, desktop::kObjectPath, interface, method);
        message.setArguments(arguments);
        // BlockWithGui keeps the event loop running during the wait. With a plain blocking call
        // the object, which lives on this same thread, could not answer before the 5 seconds were
        // over. The connection is looked up by the name that initTestCase() gave it.
        return QDBusConnection(QStringLiteral("desktop")).call(message, QDBus::BlockWithGui, 5000);
    }
    QVariant property(const QString& name)
    {
        const QDBusMessage reply = call(kProperties, "Get", {kPlayer, name});
        // Get wraps its result in a variant, which is taken off here. An error reply ends as an
        // invalid QVariant, so a failed read shows up in the caller's comparison.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap metadata()
    {
        // The map arrives still packed as a QDBusArgument and has to be unpacked by qdbus_cast
        // before its keys can be read.
        return qdbus_cast<QVariantMap>(property("Metadata").value<QDBusArgument>());
    }

    // Waits until the state set is the one last announced.
    void settle()
    {
        // object_ lives through all the tests, and init() resets `now` without telling it.
        // Announcing here and dropping the result keeps differences left by an earlier test out of
        // the signals that a test goes on to check.
        player_.tell();
        QTest::qWait(100);
        announced_.clear();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run under dbus-run-session");
        object_ = std::make_unique<desktop::SingleInstance>(player_);
        // Calls are addressed to the connection's unique bus name, so they reach this process
        // whichever well-known names are taken.
        service_ = QDBusConnection::sessionBus().baseService();
        // A second connection to the same bus, so that calls and signals really travel over it. It
        // must be opened before call() is first used.
        QDBusConnection desktopSide = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "desktop");
        QVERIFY(desktopSide.connect(service_, desktop::kObjectPath, kProperties, "PropertiesChanged", this,
                                    SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    }
    void init()
    {
        player_.now = {};
        enable(player_.now, "all");
        // Differs from every volume the tests set later (0.5, 0.25, 1 and 0), so each of those
        // counts as a change and is announced.
        player_.now.volume = 0.6;
        player_.log.clear();
    }

    // Play resumes a paused track and starts a stopped player, Pause only
    // pauses, PlayPause toggles; a button that does nothing now is not
    // clicked: with an empty playlist only Stop and Pause act, and only on
    // a sounding track.
    void methodsClickTheButtons_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<Playback>("playback");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QStringList>("clicked");
        QTest::newRow("Play, stopped") << "Play" << Playback::Stopped << "all" << QStringList{"Play"};
        // The Pause button also resumes, so Play on a paused track is expected to click Pause.
        // This is also why Pause on a paused track must click nothing: it would start the sound
        // again.
        QTest::newRow("Play, paused") << "Play" << Playback::Paused << "all" << QStringList{"Pause"};
        QTest::newRow("Play, playing") << "Play" << Playback::Playing << "all" << QStringList{};
        QTest::newRow("Pause, playing") << "Pause" << Playback::Playing << "all" << QStringList{"Pause"};
        QTest::newRow("Pause, paused") << "Pause" << Playback::Paused << "all" << QStringList{};
        QTest::newRow("Pause, stopped") << "Pause" << Playback::Stopped << "all" << QStringList{};
        QTest::newRow("PlayPause, stopped") << "PlayPause" << Playback::Stopped << "all" << QStringList{"Play"};
        QTest::newRow("PlayPause, playing") << "PlayPause" << Playback::Playing << "all" << QStringList{"Pause"};
        QTest::newRow("PlayPause, paused") << "PlayPause" << Playback::Paused << "all" << QStringList{"Pause"};
        QTest::newRow("Stop") << "Stop" << Playback::Playing << "all" << QStringList{"Stop"};
        QTest::newRow("Next") << "Next" << Playback::Playing << "all" << QStringList{"Next"};
        QTest::newRow("Previous") << "Previous" << Playback::Stopped << "all" << QStringList{"Previous"};
        QTest::newRow("Play, empty list") << "Play" << Playback::Stopped << "none" << QStringList{};
        QTest::newRow("Next, empty list") << "Next" << Playback::Stopped << "none" << QStringList{};
        QTest::newRow("Pause, empty list, playing") << "Pause" << Playback::Playing << "sound" << QStringList{"Pause"};
        // canPlay is false here but canPause is true, so Play has to go by the button it would
        // really click, not by canPlay.
        QTest::newRow("Play, empty list, paused") << "Play" << Playback::Paused << "sound" << QStringList{"Pause"};
        QTest::newRow("Stop, empty list, playing") << "Stop" << Playback::Playing << "sound" << QStringList{"Stop"};
        QTest::newRow("Next, empty list, playing") << "Next" << Playback::Playing << "sound" << QStringList{};
    }
    void methodsClickTheButtons()
    {
        QFETCH(QString, method);
        QFETCH(Playback, playback);
        QFETCH(QString, enabled);
        QFETCH(QStringList, clicked);
        player_.now.playback = playback;
        enable(player_.now, enabled);
        // A method whose button can do nothing still gets a normal reply, not an error.
        QCOMPARE(call(kPlayer, method).type(), QDBusMessage::ReplyMessage);
        // Leaves time for a click made after the reply. A retrying comparison would not do: where
        // no click is expected, it would pass at once on the empty log.
        QTest::qWait(50);
        QCOMPARE(player_.log, clicked);
    }

    // The state's changes are announced, the position's never; a new file
    // is a new track.
    void changesAreAnnounced()
    {
        settle();
        QCOMPARE(property("PlaybackStatus").toString(), "Stopped");
        QCOMPARE(metadata().value("mpris:trackid").value<QDBusObjectPath>().path(),
                 "/org/mpris/MediaPlayer2/TrackList/NoTrack");

        player_.now = {};
        player_.now.playback = Playback::Playing;
        player_.now.file = "/müzik/Bir.Şarkı.mp3";
        player_.now.lengthMs = 1500;
        player_.now.positionMs = 700;
        player_.now.volume = 0.5;
        enable(player_.now, "all");
        player_.tell();
        // Playback, volume and metadata all changed before the one tell(), and they are expected
        // together in a single signal.
        QTRY_COMPARE(announced_.size(), 1);
        QVariantMap changed = announced_.takeFirst();
        QCOMPARE(changed.value("PlaybackStatus").toString(), "Playing");
        QCOMPARE(changed.value("Volume").toDouble(), 0.5);
        QVERIFY(!changed.contains("Position"));
        // init() had already enabled all the buttons and settle() had announced that, so nothing
        // about them has changed.
        QVERIFY(!changed.contains("CanPlay"));
        auto shown = qdbus_cast<QVariantMap>(changed.value("Metadata").value<QDBusArgument>());
        // Without a title tag the file name serves, less its last suffix only: "Bir.Şarkı.mp3"
        // gives "Bir.Şarkı".
        QCOMPARE(shown.value("xesam:title").toString(), "Bir.Şarkı");
        QCOMPARE(shown.value("xesam:url").toString(), "file:///m%C3%BCzik/Bir.%C5%9Eark%C4%B1.mp3");
        // MPRIS counts in microseconds: 1500 ms become 1500000, and the position of 700 ms below
        // becomes 700000.
        QCOMPARE(shown.value("mpris:length").toLongLong(), 1500000);
        QVERIFY(!shown.contains("xesam:artist"));
        QVERIFY(!shown.contains("xesam:album"));
        const QString firstTrack = shown.value("mpris:trackid").value<QDBusObjectPath>().path();
        QVERIFY2(firstTrack.startsWith("/example/kestane/ezgilik/track/"), qPrintable(firstTrack));
        QCOMPARE(metadata(), shown);
        QCOMPARE(property("Position").toLongLong(), 700000);

        player_.now.positionMs = 1200;
        player_.tell();
        // The absence of a signal can only be checked after a fixed wait, long enough for one to
        // have arrived.
        QTest::qWait(100);
        QVERIFY(announced_.isEmpty());

        player_.now.file = "/müzik/öteki.wav";
        player_.now.title = "Etiketteki Ad";
        player_.now.artist = "Sanatçı";
        player_.now.album = "Albüm";
        player_.now.albumArtist = "Çeşitli";
        player_.now.genre = "Türkü";
        player_.now.trackNumber = 7;
        player_.now.coverFile = "/önbellek/ab12.jpg";
        player_.tell();
        QTRY_COMPARE(announced_.size(), 1);
        changed = announced_.takeFirst();
        // Playback and volume are as before, so the signal must hold the metadata and nothing
        // else.
        QCOMPARE(changed.keys(), QStringList{"Metadata"});
        shown = qdbus_cast<QVariantMap>(changed.value("Metadata").value<QDBusArgument>());
        QCOMPARE(shown.value("xesam:title").toString(), "Etiketteki Ad");
        QCOMPARE(shown.value("xesam:artist").toStringList(), QStringList{"Sanatçı"});
        QCOMPARE(shown.value("xesam:album").toString(), "Albüm");
        // The types MPRIS gives: lists of strings, an integer.
        QCOMPARE(shown.value("xesam:albumArtist").toStringList(), QStringList{"Çeşitli"});
        QCOMPARE(shown.value("xesam:genre").toStringList(), QStringList{"Türkü"});
        // The type is checked by itself because toInt() would also accept a number sent as text.
        QCOMPARE(shown.value("xesam:trackNumber").typeId(), QMetaType::Int);
        QCOMPARE(shown.value("xesam:trackNumber").toInt(), 7);
        QCOMPARE(shown.value("mpris:artUrl").toString(), "file:///%C3%B6nbellek/ab12.jpg");
        QVERIFY(shown.value("mpris:trackid").value<QDBusObjectPath>().path() != firstTrack);

        enable(player_.now, "sound");
        player_.tell();
        QTRY_COMPARE(announced_.size(), 1);
        changed = announced_.takeFirst();
        QCOMPARE(changed.value("CanGoNext"), QVariant(false));
        QCOMPARE(changed.value("CanPlay"), QVariant(false));
        // "sound" leaves canPause true, as it was, so it does not belong among the changes.
        QVERIFY(!changed.contains("CanPause"));
    }

    // A volume outside 0 to 1 is taken as the nearest end.
    void volumeIsSetWithinRange_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("set");
        QTest::newRow("within") << 0.25 << 0.25;
        QTest::newRow("above") << 1.7 << 1.0;
        QTest::newRow("below") << -0.2 << 0.0;
    }
    void volumeIsSetWithinRange()
    {
        QFETCH(double, asked);
        QFETCH(double, set);
        settle();
        // Set takes its value as a D-Bus variant; the QDBusVariant wrapper makes the number go out
        // as one instead of as a bare double.
        const QDBusMessage reply = call(kProperties, "Set", {kPlayer, "Volume", QVariant::fromValue(QDBusVariant(asked))});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The player must be given the limited value, once: 1.7 is logged as "1" and -0.2 as "0".
        QCOMPARE(player_.log, QStringList{QString::number(set)});
        QTRY_COMPARE(announced_.size(), 1);
        QCOMPARE(announced_.first().value("Volume").toDouble(), set);
    }

    // Rate takes writes: 1.0 changes nothing, 0.0 pauses a playing track,
    // another rate is left as it is; the rate reads 1.0 throughout.
    void rateIsWritable_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<Playback>("playback");
        QTest::addColumn<QStringList>("clicked");
        QTest::newRow("1.0") << 1.0 << Playback::Playing << QStringList{};
        QTest::newRow("0.0, playing") << 0.0 << Playback::Playing << QStringList{"Pause"};
        // A click on Pause would resume the track here, so rate 0.0 must leave a paused one alone.
        QTest::newRow("0.0, paused") << 0.0 << Playback::Paused << QStringList{};
        QTest::newRow("2.0") << 2.0 << Playback::Playing << QStringList{};
    }
    void rateIsWritable()
    {
        QFETCH(double, rate);
        QFETCH(Playback, playback);
        QFETCH(QStringList, clicked);
        player_.now.playback = playback;
        const QDBusMessage reply = call(kProperties, "Set", {kPlayer, "Rate", QVariant::fromValue(QDBusVariant(rate))});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTest::qWait(50);
        QCOMPARE(player_.log, clicked);
        // Read back after the write: even after 2.0 was accepted without an error, the rate is
        // still 1.0.
        const QDBusMessage read = call(kProperties, "Get", {kPlayer, "Rate"});
        QCOMPARE(read.arguments().value(0).value<QDBusVariant>().variant().toDouble(), 1.0);
    }

    // Local files open as files handed to the player; other addresses, and
    // a name cut short by "%00", are refused.
    void openUri()
    {
        QCOMPARE(call(kPlayer, "OpenUri", {"file:///m%C3%BCzik/a%20b.mp3"}).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(player_.log, QStringList{"open /müzik/a b.mp3"});
        const QDBusMessage refused = call(kPlayer, "OpenUri", {"https://example.org/a.mp3"});
        QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(refused.errorName(), "org.freedesktop.DBus.Error.NotSupported");
        // "%00" decodes to a NUL character. Code that stops at it would see "/m/b.wav", a
        // different file from the one the whole address names.
        const QDBusMessage nul = call(kPlayer, "OpenUri", {"file:///m/b.wav%00.mp3"});
        QCOMPARE(nul.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
        QVERIFY(nul.errorMessage().contains("NUL"));
        QTest::qWait(50);
        // Still the one entry from the first call, so neither refused address reached the player.
        QCOMPARE(player_.log.size(), 1);
    }

    void rootInterface()
    {
        const QDBusMessage all = call(kProperties, "GetAll", {kRoot});
        const auto root = qdbus_cast<QVariantMap>(all.arguments().value(0).value<QDBusArgument>());
        QCOMPARE(root.value("Identity").toString(), "Ezgilik");
        QCOMPARE(root.value("DesktopEntry").toString(), "example.kestane.ezgilik");
        // The launcher's list: the dedicated decoders' types and FFmpeg's.
        const QStringList types = root.value("SupportedMimeTypes").toStringList();
        // Compares the whole list, order included, with the semicolon-separated constant; the loop
        // below then makes sure that certain types are in it.
        QCOMPARE(types, QString::fromLatin1(desktop::kMimeTypes).split(u';'));
        for (const char* type : {"audio/mpeg", "audio/x-wav", "audio/midi", "audio/x-rmi", "audio/flac", "audio/mp4",
                                 "audio/x-ms-wma", "audio/x-wavpack"})
            QVERIFY2(types.contains(QLatin1String(type)), type);
        call(kRoot, "Raise");
        call(kRoot, "Quit");
        // The replies to both calls are ignored; the log shows that they arrived, and in which
        // order.
        QTRY_COMPARE(player_.log, (QStringList{"raise", "quit"}));
    }

    // Receives the signal through the string-based connection in initTestCase(), so its parameter
    // types must match the SLOT text there. Qt Test does not run it as a test, because it takes
    // arguments.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
    {
        QCOMPARE(interface, kPlayer);
        // Changed values must be sent within the signal, not merely named as out of date for the
        // desktop to fetch.
        QVERIFY(invalidated.isEmpty());
        announced_ << changed;
    }
};

QTEST_MAIN(TstMpris)
#include "tst_mpris.moc"
