/*
 * Builds, on Qt's request, an accessible object for each toolkit control whose class it knows;
 * these objects keep no state of their own and ask the live control on every query, so a changed
 * handler or mode shows in the next answer. One installation, done once per process, registers the
 * factory and a logging filter that catches the bridge's log category. The two guard classes
 * switch warnings or events off for their lifetime and put back what they found. The warning guard
 * depends on that filter: until it has seen the category, the guard does nothing.
 */
#include "platform/toolkit/accessibility.h"

#include "platform/toolkit/document_accessible.h"
#include "platform/toolkit/text_scroll_requests.h"
#include "platform/toolkit/timage.h"
#include "platform/toolkit/tform.h"
#include "platform/toolkit/ttrackbar.h"

#include <QAccessibleWidget>
#include <QLoggingCategory>
#include <QTextBrowser>
#include <cmath>

namespace {

class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(QWidget* announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}
};

class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}
};

class ImageAccessible : public QAccessibleWidget {
public:
    explicit ImageAccessible(TImage* image) : QAccessibleWidget(image, QAccessible::Graphic) {}

    QAccessible::Role role() const override { return image()->OnClick ? QAccessible::Button : QAccessible::Graphic; }
    QStringList actionNames() const override
    {
        // Press replaces the widget's own actions in this list, though doAction() still passes any
        // other name on to them.
        return image()->OnClick ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        // Later, as a button's press is: the click may open a modal box,
        // and the screen reader waits for its request to be answered.
        if (action == pressAction())
            QMetaObject::invokeMethod(image(), &TImage::Click, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TImage* image() const { return static_cast<TImage*>(widget()); }
};

class TrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TrackBarAccessible(TTrackBar* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

    QAccessible::Role role() const override
    {
        return bar()->SpokenAsProgress() ? QAccessible::ProgressBar : QAccessible::Slider;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = bar()->SpokenAsProgress();
        return s;
    }
    // A change of value that is held back reaches no screen reader: the
    // bridge tells a value change only of an object with a value.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type != QAccessible::ValueInterface)
            return QAccessibleWidget::interface_cast(type);
        return bar()->SpokenChangeHeld() ? nullptr : static_cast<QAccessibleValueInterface*>(this);
    }
    QString text(QAccessible::Text t) const override
    {
        // A progress bar gives the same spoken words as value and as description; a slider gives
        // the number that currentValue() reports.
        if (bar()->SpokenAsProgress() && (t == QAccessible::Value || t == QAccessible::Description))
            return bar()->SpokenText();
        return t == QAccessible::Value ? QString::number(bar()->SpokenValue(bar()->Position())) : QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return bar()->SpokenValue(bar()->Position()); }
    void setCurrentValue(const QVariant& value) override
    {
        // Mirrors the readOnly state above: a request to set a progress bar is ignored, while a
        // slider's number is turned from spoken units back into a position.
        if (!bar()->SpokenAsProgress())
            bar()->SetPosition(bar()->PositionForSpoken(value.toDouble()));
    }
    QVariant maximumValue() const override { return bar()->SpokenValue(bar()->Max()); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    TTrackBar* bar() const { return static_cast<TTrackBar*>(widget()); }
};

// Qt tries an object's own class name first and then those of its base classes, so a class derived
// from TForm still ends up here as "TForm". The name match is what makes each static_cast valid.
QAccessibleInterface* toolkitAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TForm"))
        return new FormAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("Announcer"))
        return new AnnouncerAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("TImage"))
        return new ImageAccessible(static_cast<TImage*>(object));
    if (className == QLatin1String("TTrackBar"))
        return new TrackBarAccessible(static_cast<TTrackBar*>(object));
    if (className == QLatin1String("QTextBrowser"))
        return newDocumentAccessible(static_cast<QTextBrowser*>(object));
    // Null lets Qt go on to the next base class or factory.
    return nullptr;
}

// The AT-SPI bridge's log, once the bridge has made it.
QLoggingCategory* bridgeLog = nullptr;
QLoggingCategory::CategoryFilter otherFilter = nullptr;

// Qt runs this for every category already registered and for each one made later. The earlier
// filter goes first, so its rules still set the levels. During the installing pass otherFilter is
// still null, and those categories have already been through the earlier filter.
void findBridgeLog(QLoggingCategory* category)
{
    if (otherFilter)
        otherFilter(category);
    if (qstrcmp(category->categoryName(), "qt.accessibility.atspi") == 0)
        bridgeLog = category;
}

}  // namespace

void installToolkitAccessibility()
{
    // A second installation would get findBridgeLog back as the earlier filter, and it would then
    // call itself without end.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(toolkitAccessible);
    answerTextScrollRequests();
    otherFilter = QLoggingCategory::installFilter(findBridgeLog);
}

// Remembers whether this object did the muting. With two nested, the inner one finds warnings
// already off, stores false and leaves them off when it ends; the outer one turns them on again.
BridgeWarningsHeld::BridgeWarningsHeld() : wasOn_(bridgeLog && bridgeLog->isWarningEnabled())
{
    if (wasOn_)
        bridgeLog->setEnabled(QtWarningMsg, false);
}

BridgeWarningsHeld::~BridgeWarningsHeld()
{
    if (wasOn_)
        bridgeLog->setEnabled(QtWarningMsg, true);
}

AccessibilityEventsHeld::AccessibilityEventsHeld()
    : before_(QAccessible::installUpdateHandler([](QAccessibleEvent*) {}))
{
}

// Guards that overlap must end in the reverse order of their making, since each puts back the
// handler it found. A null handler gives delivery back to Qt's platform bridge.
AccessibilityEventsHeld::~AccessibilityEventsHeld()
{
    QAccessible::installUpdateHandler(before_);
}
