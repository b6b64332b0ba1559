// The 500 ms tick goes on inside every kind of modal box, with the real
// message boxes and file dialogs.

#include "ui/main_window/unit1.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/ttimer.h"
#include "playback/tmediaplayer.h"
#include "tests/support/fake_volume_devices.h"
#include "tests/support/scripted_media_devices.h"
#include "ui/main_window/tform1.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Closes the next modal box once `ready` holds while it is open, or after
// ten seconds; records whether it held and the box's caption.
struct ModalCloser {
    bool readyWhileOpen = false;
    QString title;

    // Polls from the event loop every 20 ms, so it also runs inside the box's own nested loop. Arm
    // it before the code that opens the box, because that code does not go on until the box
    // closes. The callback uses `this`, so the closer must stay in scope until then.
    void arm(std::function<bool()> ready)
    {
        auto* poll = new QTimer;
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(poll, &QTimer::timeout, [this, poll, clock, ready] {
            QWidget* box = QApplication::activeModalWidget();
            const bool timedOut = clock->elapsed() > 10000;
            // `ready` is not asked before a box is open, as the && stops at a null `box`. A
            // condition may therefore use its first call to note the state at opening.
            if (box && !ready() && !timedOut)
                return;
            if (box) {
                // Asked again because the wait may have ended by the timeout; the flag then stays
                // false unless the condition holds after all.
                readyWhileOpen = ready();
                title = box->windowTitle();
                if (auto* dialog = qobject_cast<QDialog*>(box))
                    dialog->reject();
                else
                    box->close();
            }
            if (box || timedOut) {
                poll->deleteLater();
                delete clock;
            }
        });
        poll->start(20);
    }
};

}  // namespace

class TstModalTicks : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplication> application_;
    std::shared_ptr<ScriptedMediaState> media_;
    std::unique_ptr<TForm1> form_;
    int ticks_ = 0;

    void countTicks()
    {
        auto original = form_->Timer1->OnTimer;
        form_->Timer1->OnTimer = [this, original](QObject* sender) {
            // Counted before the original handler runs: a tick that opens a box returns only when
            // the box closes, and counting afterwards would leave it out for all that time.
            ++ticks_;
            original(sender);
        };
    }

private slots:
    void init()
    {
        application_ = std::make_unique<TApplication>();
        application_->SetTitle(ProductTitle);
        media_ = std::make_shared<ScriptedMediaState>();
        ticks_ = 0;
    }
    void cleanup()
    {
        // The form goes first, while the application object it was built under still exists.
        form_.reset();
        application_.reset();
    }

    void tickRunsInsideTheStartupMessage()
    {
        // Before the first tick SelIndex is 0; the tick samples -1.
        ModalCloser closer;
        closer.arm([] { return SelIndex == -1; });
        // The constructor shows the start-up message and returns once the closer has dismissed it,
        // so the title can be checked straight away.
        form_ = std::make_unique<TForm1>(std::make_unique<ScriptedMediaDevices>(media_),
                                         std::make_unique<FakeVolumeDevices>(std::make_shared<FakeVolumeState>()));
        QCOMPARE(closer.title, QString("Ezgilik"));
        QVERIFY2(closer.readyWhileOpen, "no tick ran while the start-up message was open");
        QVERIFY(!form_->SpeedButton1->isEnabled());
    }

    void tickRunsInsideErrorBoxAndFileDialog_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("error box of a click") << "error";
        QTest::newRow("error box raised by the tick itself") << "tick error";
        QTest::newRow("file dialog") << "file";
    }
    void tickRunsInsideErrorBoxAndFileDialog()
    {
        QFETCH(QString, box);
        ModalCloser startup;
        startup.arm([] { return true; });
        form_ = std::make_unique<TForm1>(std::make_unique<ScriptedMediaDevices>(media_),
                                         std::make_unique<FakeVolumeDevices>(std::make_shared<FakeVolumeState>()));
        countTicks();

        int ticksAtOpen = -1;
        ModalCloser closer;
        closer.arm([&] {
            // The first poll that sees the box takes the count. If tick 3 opened it, ticksAtOpen
            // is 3 and the box stays until ticks_ is 5, so two further ticks have run inside it.
            if (ticksAtOpen < 0)
                ticksAtOpen = ticks_;
            return ticks_ - ticksAtOpen >= 2;
        });
        if (box == "error") {
            form_->SpeedButton3->click();  // Pause with no device open
        } else if (box == "tick error") {
            form_->ListBox1->Items().Append("/m/a.mp3");
            form_->ListBox1->SetItemIndex(0);
            form_->SpeedButton1->click();
            QTRY_VERIFY(form_->MediaPlayer1->DeviceOpen());
            form_->ListBox1->Items().Clear();
            media_->position = 1000;  // the track has ended: the advance fails inside the tick
            // No click opens this box, so the macro has to run the event loop until the closer has
            // stored a title. Its 15 seconds outlast the closer's ten.
            QTRY_VERIFY_WITH_TIMEOUT(!closer.title.isEmpty(), 15000);
        } else {
            form_->SpeedButton4->click();
        }
        QVERIFY2(closer.readyWhileOpen, "fewer than two ticks ran while the box was open");
    }
};

QTEST_MAIN(TstModalTicks)
#include "tst_modal_ticks.moc"
