/*
 * Lets the first player of a session claim a bus name, and later ones pass it their files through
 * a blocking D-Bus call. claimOrHandOver comes first; on Start::First a SingleInstance is to be
 * built, since until then the name has no object to answer Open. Open then queues the work for the
 * event loop.
 */
#include "desktop/single_instance.h"

#include "desktop/app_info.h"
#include "desktop/mpris.h"
#include "desktop/player_control.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

namespace desktop {
namespace {

// Caller and registered object both take the name from here; if they differed, Open would not be
// found.
QString instanceInterface()
{
    return QString::fromLatin1(kAppId) + QStringLiteral(".Instance");
}

}  // namespace

Start claimOrHandOver(const QStringList& files)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Start::NoBus;
    // Claimed in one step, so two players started at once cannot both
    // believe they are the first.
    if (bus.registerService(QString::fromLatin1(kBusName)))
        return Start::First;
    QDBusMessage open = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kObjectPath),
                                                       instanceInterface(), QStringLiteral("Open"));
    // The whole list goes as one argument, matching Open's signature, even when empty.
    open << files;
    // Waits at most 5 seconds; an error reply counts like a timeout.
    const QDBusMessage reply = bus.call(open, QDBus::Block, 5000);
    // A holder that does not answer is no player: this one starts alone.
    return reply.type() == QDBusMessage::ReplyMessage ? Start::HandedOver : Start::NoBus;
}

SingleInstance::SingleInstance(PlayerControl& control) : control_(control)
{
    addMprisInterfaces(this, control);
    QDBusConnection::sessionBus().registerObject(QString::fromLatin1(kObjectPath), instanceInterface(), this,
                                                 QDBusConnection::ExportAllSlots |
                                                     QDBusConnection::ExportAdaptors);
}

SingleInstance::~SingleInstance()
{
    // Only the object goes; the bus name stays claimed.
    QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(kObjectPath));
}

void SingleInstance::Open(const QStringList& files)
{
    // The list is captured by copy because the reference ends with the call; `this` as context
    // drops the work if the object dies first.
    QTimer::singleShot(0, this, [this, files] {
        if (files.isEmpty())
            control_.raise();
        else
            control_.openFiles(files);
    });
}

}  // namespace desktop
