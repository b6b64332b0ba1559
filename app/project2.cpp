#include "app/project2.h"

#include "app/command_line.h"

#include "desktop/app_info.h"
#include "desktop/player_control.h"
#include "desktop/single_instance.h"
#include "platform/audio/system_media_devices.h"
#include "platform/text/file_names.h"
#include "platform/mixer/volume_devices.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/errors.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/translations.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/ttrackbar.h"
#include "playback/playback_controller.h"
#include "playback/tmediaplayer.h"
#include "ui/about/taboutbox.h"
#include "ui/help/tform3.h"
#include "ui/main_window/tform1.h"
#include "ui/main_window/unit1.h"
#include "volume/tvolumecontrol.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The windows go in the reverse order of their creation.
void destroyWindows()
{
    delete Form3;
    Form3 = nullptr;
    delete AboutBox;
    AboutBox = nullptr;
    delete Form1;
    Form1 = nullptr;
}

// The window as the desktop's services see it.
class WindowControl : public desktop::PlayerControl {
public:
    desktop::PlayerState state() const override
    {
        desktop::PlayerState state;
        if (!Form1)
            return state;
        const TMediaPlayer& player = *Form1->MediaPlayer1;
        const PlaybackController& playback = player.Controller();
        switch (playback.heard()) {
        case PlaybackController::State::Stopped:
            break;
        case PlaybackController::State::Opening:
            // The track being opened is the one that will be heard: named
            // at once, as playing (or paused, when a pause came meanwhile).
            state.file = playback.core().track();
            state.playback = playback.core().startsPaused() ? desktop::Playback::Paused : desktop::Playback::Playing;
            break;
        case PlaybackController::State::Playing:
        case PlaybackController::State::Paused: {
            state.file = playback.core().track();
            const audio::TrackTags tags = player.Tags();
            state.title = tags.title;
            state.artist = tags.artist;
            state.album = tags.album;
            state.albumArtist = tags.albumArtist;
            state.genre = tags.genre;
            state.trackNumber = tags.trackNumber;
            state.coverFile = tags.coverFile;
            try {
                state.lengthMs = player.Length();
            } catch (const Exception&) {
                return state;  // failed: the next tick reports it and stops
            }
            state.positionMs = player.Position();
            state.playback = playback.heard() == PlaybackController::State::Paused ? desktop::Playback::Paused
                                                                                  : desktop::Playback::Playing;
            break;
        }
        }
        state.volume = Form1->VolumeControl1->WaveVolume() / 255.0;
        const bool listButtons = Form1->ListButtonsEnabled();
        const bool soundButtons = Form1->SoundButtonsEnabled();
        // As MPRIS asks, Play and Pause can while a track is current,
        // whether it plays or is paused.
        const bool sounding = state.playback != desktop::Playback::Stopped;
        state.canPlay = listButtons || (soundButtons && sounding);
        state.canPause = soundButtons && sounding;
        state.canStop = soundButtons;
        // Previous and Next step from the entry the last tick saw, and do
        // nothing past either end.
        const int entries = Form1->ListBox1->Items().Count();
        state.canGoNext = listButtons && SelIndex < entries - 1;
        state.canGoPrevious = listButtons && SelIndex > 0;
        return state;
    }
    void watch(std::function<void()> changed) override
    {
        changed_ = std::move(changed);
        if (Form1)
            watchWindow();
    }
    void click(desktop::Button button) override
    {
        if (!Form1)
            return;
        TSpeedButton* pressed = nullptr;
        switch (button) {
        case desktop::Button::Play:
            pressed = Form1->SpeedButton1;
            break;
        case desktop::Button::Pause:
            pressed = Form1->SpeedButton3;
            break;
        case desktop::Button::Stop:
            pressed = Form1->SpeedButton2;
            break;
        case desktop::Button::Next:
            pressed = Form1->SpeedButton8;
            break;
        case desktop::Button::Previous:
            pressed = Form1->SpeedButton5;
            break;
        }
        Application->HandleEvent([pressed] { pressed->Click(); });
    }
    void quit() override
    {
        // Before the window is made (its start-up message is up), the exit
        // button's end without the button.
        Application->HandleEvent([] { Form1 ? Form1->SpeedButton11->Click() : Application->Halt(); });
    }
    void setVolume(double volume) override
    {
        if (Form1)
            Form1->TrackBar3->SetPosition(static_cast<int>(std::lround(volume * 255)));
    }
    // Files handed over while the window is being made (its start-up
    // message is up) wait until it is shown.
    void openFiles(const QStringList& paths) override
    {
        if (Form1 && Form1->isVisible())
            Form1->OpenFiles(paths, true);
        else
            waiting_ += paths;
    }
    // The window is shown: the files of the command line and those handed
    // over meanwhile are opened, and the first of them played.
    void windowShown(const QStringList& commandLine)
    {
        if (changed_)
            watchWindow();
        const QStringList files = commandLine + waiting_;
        waiting_.clear();
        if (!files.isEmpty())
            Form1->OpenFiles(files, true);
    }
    void raise() override
    {
        if (!Form1)
            return;
        Form1->showNormal();
        Form1->raise();
        Form1->activateWindow();
    }

private:
    // What the desktop shows changes with the player's state and track,
    // with the volume, and with what each tick samples of the list.
    void watchWindow()
    {
        if (std::exchange(watching_, true))
            return;
        const auto changed = [this] {
            if (changed_)
                changed_();
        };
        QObject::connect(&Form1->MediaPlayer1->Controller(), &PlaybackController::changed, Form1, changed);
        QObject::connect(Form1, &TForm1::Ticked, Form1, changed);
        QObject::connect(Form1->TrackBar3, &QSlider::valueChanged, Form1, changed);
    }

    QStringList waiting_;
    std::function<void()> changed_;
    bool watching_ = false;
};

}  // namespace

QStringList commandLineFiles(const QList<QByteArray>& arguments)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        files << absolutePath(fileNameText(arguments[i]), QDir::currentPath());
    return files;
}

int Project2(int argc, char** argv)
{
    CommandLine line = readCommandLine(argc, argv);
    switch (line.asked) {
    case CommandLine::Asked::Help:
        std::fputs(helpText().toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Asked::Version:
        std::fputs(versionText().toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Asked::Refused:
        std::fputs(refusedText(line.refused).toUtf8().constData(), stderr);
        return 2;
    case CommandLine::Asked::Play:
        break;
    }
    int qtArgc = static_cast<int>(line.qtArguments.size()) - 1;
    QApplication qtApplication(qtArgc, line.qtArguments.data());
    // The launcher's name: the window's Wayland app id, by which the desktop
    // finds the window's launcher and icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(desktop::kAppId));
    // One player per session: a second start hands its files (or a request
    // to show the window) to the running one and ends.
    const QStringList files = commandLineFiles(QList<QByteArray>{QByteArray(argv[0])} + line.files);
    const desktop::Start start = desktop::claimOrHandOver(files);
    if (start == desktop::Start::HandedOver)
        return 0;
    installQtTranslations(QLocale::system());
    // The sound server's volume devices connect meanwhile. Started once Qt's
    // platform plugin is loaded, so that their libraries do not hold it up.
    std::unique_ptr<mixer::VolumeDevices> volumeDevices = mixer::createSystemVolumeDevices();
    // The main window's close ends the program even while the help window
    // is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    TApplication application;
    application.SetTitle(ProductTitle);
    // The exit button's end: the windows torn down as at a normal end.
    application.SetShutDown(destroyWindows);
    QIcon programIcon;
    for (int size : {16, 32, 48})
        programIcon.addFile(QStringLiteral(":/pictures/program-icon-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(programIcon);

    // On the bus before the window is made, so that a later start finds the
    // player even while its start-up message is up.
    WindowControl control;
    std::unique_ptr<desktop::SingleInstance> instance;
    if (start == desktop::Start::First)
        instance = std::make_unique<desktop::SingleInstance>(control);

    // Files named on the command line are opened instead of the start-up
    // message's request for some.
    Form1 = new TForm1(audio::createSystemMediaDevices(), std::move(volumeDevices),
                       files.isEmpty() ? TForm1::Startup::Message : TForm1::Startup::Quiet);
    application.SetMainForm(Form1);
    AboutBox = new TAboutBox;
    Form3 = new TForm3;

    Form1->show();
    control.windowShown(files);
    QApplication::exec();

    instance.reset();
    destroyWindows();
    return 0;
}

