#include "platform/toolkit/text_scroll_requests.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>

// QtDBus's hook on every method call that comes to the program, run on
// the main thread before the call is handled (exported by QtDBus, declared
// only in its private headers).
void qDBusAddSpyHook(void (*hook)(const QDBusMessage&));

namespace {

// The accessibility bridge's connection, and where its objects are.
const QString kBridgeConnection = QStringLiteral("a11y");
const QString kObjectPrefix = QStringLiteral("/org/a11y/atspi/accessible/");

void answerScroll(const QDBusMessage& call)
{
    if (call.interface() != QLatin1String("org.a11y.atspi.Text") ||
        call.member() != QLatin1String("ScrollSubstringTo") || !call.path().startsWith(kObjectPrefix) ||
        call.signature() != QLatin1String("iiu"))
        return;
    bool isId = false;
    const QAccessible::Id id = call.path().sliced(kObjectPrefix.size()).toUInt(&isId);
    QAccessibleInterface* object = isId ? QAccessible::accessibleInterface(id) : nullptr;
    QAccessibleTextInterface* text = object && object->isValid() ? object->textInterface() : nullptr;
    if (!text)
        return;
    const QList<QVariant> arguments = call.arguments();
    text->scrollToSubstring(arguments[0].toInt(), arguments[1].toInt());
    // The caller takes this answer; the bridge's own, that it knows no
    // such call, comes after it and is dropped.
    QDBusConnection bridge(kBridgeConnection);
    if (!bridge.isConnected())
        bridge = QDBusConnection::sessionBus();
    bridge.send(call.createReply(QVariant(true)));
}

}  // namespace

void answerTextScrollRequests()
{
    qDBusAddSpyHook(&answerScroll);
}
