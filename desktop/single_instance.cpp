#include "desktop/single_instance.h"

#include "desktop/app_id.h"
#include "desktop/player_control.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

namespace desktop {
namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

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
    QDBusMessage open = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), kObjectPath,
                                                       instanceInterface(), QStringLiteral("Open"));
    open << files;
    const QDBusMessage reply = bus.call(open, QDBus::Block, 5000);
    // A holder that does not answer is no player: this one starts alone.
    return reply.type() == QDBusMessage::ReplyMessage ? Start::HandedOver : Start::NoBus;
}

SingleInstance::SingleInstance(PlayerControl& control) : control_(control)
{
    QDBusConnection::sessionBus().registerObject(kObjectPath, instanceInterface(), this,
                                                 QDBusConnection::ExportAllSlots);
}

SingleInstance::~SingleInstance()
{
    QDBusConnection::sessionBus().unregisterObject(kObjectPath);
}

void SingleInstance::Open(const QStringList& files)
{
    QTimer::singleShot(0, this, [this, files] {
        if (files.isEmpty())
            control_.raise();
        else
            control_.openFiles(files);
    });
}

}  // namespace desktop
