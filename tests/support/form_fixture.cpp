/*
 * Builds a TForm1 on test doubles and drives it step by step for UI tests. Both constructors go
 * through create(), which sets up the shared device state, then the application with its box host,
 * then the window. After that click(), tick() and doubleClickEntry() send input and then wait,
 * first for opens through the event loop, then for closes counted in the shared media state, so a
 * test can check the log right after they return.
 */
#include "tests/support/form_fixture.h"

#include "ui/main_window/unit1.h"
#include "platform/toolkit/timage.h"
#include "platform/toolkit/tlabel.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/tstatusbar.h"
#include "platform/toolkit/ttimer.h"
#include "platform/toolkit/ttrackbar.h"
#include "playback/playback_controller.h"
#include "playback/playback_core.h"
#include "playback/tmediaplayer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>

#include <thread>

FormFixture::FormFixture(const std::function<void(ScriptedModalHost&)>& prepare)
{
    create(prepare, nullptr);
}

FormFixture::FormFixture(std::unique_ptr<audio::MediaDeviceFactory> devices)
{
    create({}, std::move(devices));
}

void FormFixture::create(const std::function<void(ScriptedModalHost&)>& prepare,
                         std::unique_ptr<audio::MediaDeviceFactory> devices)
{
    // Made even when other devices are passed in, since media() and awaitCloses() dereference it.
    media_ = std::make_shared<ScriptedMediaState>();
    application_ = std::make_unique<TApplication>();
    auto boxes = std::make_unique<ScriptedModalHost>();
    // The host moves into the application below; this plain pointer is what boxes() hands out.
    boxes_ = boxes.get();
    if (prepare)
        prepare(*boxes_);
    application_->SetModalHost(std::move(boxes));
    application_->SetTitle(ProductTitle);
    if (!devices)
        devices = std::make_unique<ScriptedMediaDevices>(media_);
    form_ = std::make_unique<TForm1>(std::move(devices), std::make_unique<FakeVolumeDevices>(volumes_));
    application_->SetMainForm(form_.get());
    form_->Timer1->SetEnabled(false);
    // Nor does a track ahead open unless a test asks for it.
    form_->MediaPlayer1->Controller().setLooksAhead(false);
}

FormFixture::~FormFixture()
{
    // The window goes first, while the application, the box host and the shared states still
    // exist.
    form_.reset();
}

void FormFixture::addEntries(const QStringList& paths)
{
    for (const QString& path : paths)
        form_->ListBox1->Items().Append(path);
}

QStringList FormFixture::entries() const
{
    QStringList list;
    const TListItems& items = form_->ListBox1->Items();
    for (int i = 0; i < items.Count(); ++i)
        list << items.Get(i);
    return list;
}

void FormFixture::waitForReading()
{
    // On a timeout the macro records a failure and returns from this function, so awaitOpen() is
    // then skipped.
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Reading(), 10000);
    awaitOpen();
}

void FormFixture::awaitOpen()
{
    if (waitForOpens_)
        QTRY_VERIFY_WITH_TIMEOUT(!form_->MediaPlayer1->Opening(), std::chrono::milliseconds(kOpenWait).count());
}

void FormFixture::tick()
{
    Application->HandleEvent([this] { form_->Timer1Timer(form_->Timer1); });
    awaitOpen();
    awaitCloses();
}

void FormFixture::click(TSpeedButton* button)
{
    button->click();
    waitForReading();
    awaitCloses();
}

// Devices that may stay alive are the core's current one and one being opened. With both present
// `kept` is 2, so an alive count of 3 means one is still closing. The loop sleeps rather than
// turning events, as closing runs on another thread, and after 10 s it gives up without failing
// the test. On devices passed in by the test the count stays 0 and it returns at once.
void FormFixture::awaitCloses()
{
    const PlaybackCore& core = form_->MediaPlayer1->Core();
    const int kept = (core.device() ? 1 : 0) + (core.state() == PlaybackCore::State::Opening ? 1 : 0);
    QElapsedTimer clock;
    clock.start();
    while (media_->aliveDevices() > kept && clock.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void FormFixture::doubleClickEntry(int index)
{
    TListBox* list = form_->ListBox1;
    // visualRect() is in viewport coordinates, so the clicks go to the viewport, not to the list
    // widget.
    const QRect rect = list->visualRect(list->Items().index(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    awaitOpen();
    awaitCloses();
}

QWidget* control(TForm1& form, const QString& name)
{
    // Built anew on each call, because the pointers belong to the window passed in and a kept
    // table would outlive it.
    const QHash<QString, QWidget*> controls{
        {"Label6", form.Label6},           {"SpeedButton4", form.SpeedButton4},
        {"SpeedButton6", form.SpeedButton6}, {"SpeedButton7", form.SpeedButton7},
        {"Image2", form.Image2},           {"SpeedButton1", form.SpeedButton1},
        {"SpeedButton2", form.SpeedButton2}, {"SpeedButton3", form.SpeedButton3},
        {"SpeedButton5", form.SpeedButton5}, {"SpeedButton8", form.SpeedButton8},
        {"SpeedButton9", form.SpeedButton9}, {"SpeedButton10", form.SpeedButton10},
        {"SpeedButton11", form.SpeedButton11}, {"Image1", form.Image1},
        {"Label3", form.Label3},           {"Label2", form.Label2},
        {"Label1", form.Label1},           {"SpeedButton12", form.SpeedButton12},
        {"SpeedButton13", form.SpeedButton13}, {"SpeedButton14", form.SpeedButton14},
        {"StatusBar1", form.StatusBar1},   {"ListBox1", form.ListBox1},
        {"TrackBar4", form.TrackBar4},     {"TrackBar3", form.TrackBar3}};
    return controls.value(name);
}
