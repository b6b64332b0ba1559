#pragma once

#include "platform/locale/time_settings.h"
#include "platform/toolkit/tform.h"

#include <memory>

namespace audio {
class MediaDeviceFactory;
}
namespace mixer {
class VolumeDevices;
}

class Announcer;
class AsideQueue;
class TImage;
class TLabel;
class TListBox;
class TMediaPlayer;
class TOpenDialog;
class TSaveDialog;
class TSpeedButton;
class TStatusBar;
class TTimer;
class TTrackBar;
class TVolumeControl;
class QScrollArea;

// The main window. Its handlers lie beside it, a file per concern:
// startup.cpp (creation and exit), transport.cpp (the transport buttons and
// the 500 ms tick), progress_display.cpp (the 1 s tick),
// playlist_commands.cpp, status_line.cpp, and the window commands in
// tform1.cpp. The state they share is in unit1.h.
class TForm1 : public TForm {
    Q_OBJECT
public:
    // What the window's creation asks of the user: the start-up message,
    // unless the player was started with files, which it opens instead.
    enum class Startup { Message, Quiet };

    // Builds the controls, starts both timers and ends with FormCreate, which
    // shows the start-up message before the window is first shown.
    TForm1(std::unique_ptr<audio::MediaDeviceFactory> mediaDevices,
           std::unique_ptr<mixer::VolumeDevices> volumeDevices, Startup startup = Startup::Message);
    ~TForm1() override;

    // Controls and components, in the order the window creates them.
    TLabel* Label6;
    TSpeedButton* SpeedButton4;
    TSpeedButton* SpeedButton6;
    TSpeedButton* SpeedButton7;
    TImage* Image2;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton8;
    TSpeedButton* SpeedButton9;
    TSpeedButton* SpeedButton10;
    TSpeedButton* SpeedButton11;
    TImage* Image1;
    TLabel* Label3;
    TLabel* Label2;
    TLabel* Label1;
    TSpeedButton* SpeedButton12;
    TSpeedButton* SpeedButton13;
    TSpeedButton* SpeedButton14;
    TMediaPlayer* MediaPlayer1;
    TStatusBar* StatusBar1;
    TListBox* ListBox1;
    TTrackBar* TrackBar4;
    TTrackBar* TrackBar3;

    TVolumeControl* VolumeControl1;
    TTimer* Timer1;
    TTimer* Timer2;
    TOpenDialog* OpenDialog1;
    TSaveDialog* SaveDialog1;
    TOpenDialog* OpenDialog2;

    // Creation and exit (startup.cpp).
    void FormCreate(QObject* Sender);
    void SpeedButton11Click(QObject* Sender);

    // Transport and the 500 ms tick (transport.cpp).
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton8Click(QObject* Sender);
    void ListBox1DblClick(QObject* Sender);
    // Enter in the playlist plays the selected entry, as a double click does.
    void ListBox1Enter(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    // The display tick (progress_display.cpp).
    void Timer2Timer(QObject* Sender);

    // Playlist editing (playlist_commands.cpp).
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void SpeedButton7Click(QObject* Sender);
    void SpeedButton13Click(QObject* Sender);
    void SpeedButton14Click(QObject* Sender);

    // Files handed to the player from outside (files.cpp): the command line,
    // a drop on the playlist. Folders and other players' lists are read
    // aside, and what each path gives is added once it is read, in the order
    // handed: audio files appended in order, a ".ml" file opened as the
    // open button opens it. With `play`, the first entry added is then
    // played as the play button plays it, unless a later command (Play,
    // Stop, Previous, Next, a double click, Enter, another handover that
    // plays) came meanwhile: the latest wins. Each failure shows the
    // buttons' error box once.
    void OpenFiles(const QStringList& paths, bool play);
    // Whether files handed over or a list are still being read.
    bool Reading() const;
    // What one path handed over becomes (files.cpp).
    struct Handed;

    // What the transport buttons take, as each tick enables them: Play,
    // Previous and Next while the list has entries; Durdur and Bekle also
    // while a track plays or is paused, whatever the list holds, so that a
    // sounding track can always be stopped.
    bool ListButtonsEnabled() const;
    bool SoundButtonsEnabled() const;

    // Window commands.
    void SpeedButton9Click(QObject* Sender);
    void SpeedButton10Click(QObject* Sender);
    void SpeedButton12Click(QObject* Sender);
    void Image2Click(QObject* Sender);

signals:
    // A 500 ms tick has run: the buttons and the samples of the list are
    // as it left them.
    void Ticked();

public:
    // The window's scrolling area; its content holds every control.
    QScrollArea* ScrollArea() const { return scrollArea_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls(std::unique_ptr<audio::MediaDeviceFactory> mediaDevices,
                        std::unique_ptr<mixer::VolumeDevices> volumeDevices);
    // Shows scroll bars where the client area is smaller than the area the
    // controls cover, and keeps the status line at the content's bottom.
    void layoutContent();

    QScrollArea* scrollArea_ = nullptr;
    QWidget* content_ = nullptr;
    void bindHandlers();
    // The buttons' shortcut keys.
    void assignShortcuts();
    // The play steps that the Play button and a double click share; those
    // after the open, run once it has ended well.
    void playSelectedEntry();
    void startOpenedTrack();
    // The entry the end-of-track advance starts after entry `selected` of
    // `count`: the next one, the first after the last.
    static int entryAfter(int selected, int count) { return count - 1 == selected ? 0 : selected + 1; }
    // The playing track's length, which the ticks read while PlayState is
    // Playing; a device that fails to give it is closed and the player
    // stopped before the error goes on (transport.cpp).
    int playingLength();
    // What a screen reader is told the banner shows: the title, whole
    // rather than scrolled, so that it hears of each new title once.
    void nameBanner(const QString& title);
    // The status line (status_line.cpp).
    void writeDateTimeLine();
    void readRegionalTime();

    // Replaces the playlist with a playlist file's entries; the open
    // button's steps after its dialog.
    void loadPlaylistFile(const QString& path);
    void replaceEntries(const QStringList& entries);
    void addHanded(const QList<Handed>& handed, bool play, quint64 given);

    // Folders and lists being read aside, one at a time.
    AsideQueue* reading_ = nullptr;
    // The transport commands and handovers that have come, counted: a
    // handover starts its first entry only when none came after it
    // (files.cpp). A handover's own start and the end-of-track advance
    // are not commands. Window's thread only.
    void commandCame();
    quint64 commandsCame_ = 0;

    // Tells a screen reader what starts, and Pause and Stop, in a word.
    Announcer* announcer_ = nullptr;

    TimeSettings regionalTime_;
    // Whether the list had the focus when it was folded away.
    bool listHadFocus_ = false;
    Startup startup_;
};
