#pragma once

#include "platform/toolkit/application.h"
#include "tests/support/fake_volume_devices.h"
#include "tests/support/scripted_media_devices.h"
#include "tests/support/scripted_modal_host.h"
#include "ui/main_window/tform1.h"

#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

class TSpeedButton;

// A real main window on scripted boxes and scripted media devices. Its
// 500 ms timer is stopped, so the test decides when a tick runs, and it
// opens no track ahead unless the test asks; a click, a
// tick or a handover returns once the file it opens has opened (up to
// kOpenWait), its open ended as every open ends, through the event loop,
// unless the test holds its opens.
class FormFixture {
public:
    // `prepare` sets up the scripted boxes before the window is created.
    explicit FormFixture(const std::function<void(ScriptedModalHost&)>& prepare = {});
    // A window on the given media devices instead of scripted ones.
    explicit FormFixture(std::unique_ptr<audio::MediaDeviceFactory> devices);
    ~FormFixture();

    TForm1& form() { return *form_; }
    ScriptedModalHost& boxes() { return *boxes_; }
    ScriptedMediaState& media() { return *media_; }
    // The window's volume devices: no devices of any kind unless set up.
    FakeVolumeState& volumes() { return *volumes_; }

    static constexpr std::chrono::seconds kOpenWait{10};
    // Whether clicks, ticks and handovers wait for the opens they start.
    void setWaitForOpens(bool wait) { waitForOpens_ = wait; }
    // Turns the event loop until no open is under way.
    void awaitOpen();

    void addEntries(const QStringList& paths);
    // Waits until the files handed to the window and the lists opened are
    // read and added.
    void waitForReading();
    QStringList entries() const;

    // One 500 ms tick, through the event guard as the timer runs it.
    void tick();
    // A user's click: ignored while the button is disabled. Returns once
    // what it reads aside has been read and taken.
    void click(TSpeedButton* button);
    // Tracks are closed off the window's thread: a click or a tick returns
    // once the scripted tracks it let go are closed, and the log shows
    // them.
    void awaitCloses();
    void doubleClickEntry(int index);

private:
    void create(const std::function<void(ScriptedModalHost&)>& prepare,
                std::unique_ptr<audio::MediaDeviceFactory> devices);

    std::shared_ptr<ScriptedMediaState> media_;
    std::shared_ptr<FakeVolumeState> volumes_ = std::make_shared<FakeVolumeState>();
    ScriptedModalHost* boxes_;
    std::unique_ptr<TApplication> application_;
    std::unique_ptr<TForm1> form_;
    bool waitForOpens_ = true;
};

// The window's control of the given field name ("SpeedButton1", "Image2"),
// null for none.
QWidget* control(TForm1& form, const QString& name);
