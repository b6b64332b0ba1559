// The playback controller: the transport buttons, a double click on the
// playlist, and the 500 ms tick that moves on when a track has ended.

#include "ui/main_window/unit1.h"
#include "platform/text/track_title.h"
#include "platform/toolkit/announcer.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/errors.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/ttimer.h"
#include "playback/playback_controller.h"
#include "playback/tmediaplayer.h"
#include "ui/main_window/tform1.h"


void TForm1::playSelectedEntry()
{
    MediaPlayer1->Controller().entryStarts();
    PlayState = Playing;
    try {
        const int i = ListBox1->ItemIndex();
        TitleText = ListBox1->Items().Get(i);
        nameBanner(TitleText);
        MediaPlayer1->SetFileName(ListBox1->Items().Get(i));
        MediaPlayer1->Open();
    } catch (...) {
        // A failed attempt that leaves no device open stops the player, so
        // the ticks do not report the missing device again and again. When
        // a track is still open (Play with nothing selected), it plays on.
        if (!MediaPlayer1->DeviceOpen())
            PlayState = Stopped;
        throw;
    }
    // The steps after the open follow once it has ended (startOpenedTrack).
}

void TForm1::startOpenedTrack()
{
    Application->HandleEvent([this] {
        MediaPlayer1->Play();
        Timer2->SetEnabled(true);
        TitleText += u'-';
        // What starts is told by its name, wherever the focus is.
        const audio::TrackTags tags = MediaPlayer1->Tags();
        const QString title = trackTitle(tags.title, MediaPlayer1->FileName());
        announcer_->Announce(tags.artist.isEmpty() ? title : QStringLiteral("%1, %2").arg(title, tags.artist));
    });
}

void TForm1::commandCame()
{
    ++commandsCame_;
}

void TForm1::SpeedButton1Click(QObject*)
{
    if (!MediaPlayer1->Controller().advancing())
        commandCame();
    playSelectedEntry();
}

void TForm1::ListBox1DblClick(QObject*)
{
    commandCame();
    playSelectedEntry();
}

void TForm1::ListBox1Enter(QObject*)
{
    commandCame();
    playSelectedEntry();
}

void TForm1::SpeedButton2Click(QObject*)
{
    commandCame();
    MediaPlayer1->Close();
    PlayState = Stopped;
    announcer_->Announce(QStringLiteral("Durduruldu"));
}

void TForm1::SpeedButton3Click(QObject*)
{
    MediaPlayer1->Pause();
    const bool paused = MediaPlayer1->Controller().heard() == PlaybackController::State::Paused;
    announcer_->Announce(paused ? QStringLiteral("Duraklatıldı") : QStringLiteral("Sürdürüldü"));
}

void TForm1::SpeedButton5Click(QObject*)
{
    commandCame();
    --SelIndex;
    if (SelIndex < 0) {
        ++SelIndex;
        return;
    }
    ListBox1->SetItemIndex(SelIndex);
    SpeedButton1->Click();
}

void TForm1::SpeedButton8Click(QObject*)
{
    commandCame();
    ++SelIndex;
    if (SelIndex > ListBox1->Items().Count() - 1) {
        --SelIndex;
        return;
    }
    ListBox1->SetItemIndex(SelIndex);
    SpeedButton1->Click();
}

void TForm1::Timer1Timer(QObject*)
{
    for (TSpeedButton* button : {SpeedButton1, SpeedButton5, SpeedButton8})
        button->setEnabled(ListButtonsEnabled());
    for (TSpeedButton* button : {SpeedButton2, SpeedButton3})
        button->setEnabled(SoundButtonsEnabled());

    writeDateTimeLine();

    SelIndex = ListBox1->ItemIndex();
    ItemCount = ListBox1->Items().Count();

    // While a track opens there is nothing to have ended; after a failed
    // advance, the next entry is tried at once.
    if (PlayState != Playing || MediaPlayer1->Opening())
        return;
    if (!MediaPlayer1->Controller().advanceFailed()) {
        const int length = playingLength();
        if (MediaPlayer1->Position() != length)
            return;
    }
    ListBox1->SetItemIndex(entryAfter(SelIndex, ItemCount));
    MediaPlayer1->Controller().advance([this] { SpeedButton1->Click(); });
}

bool TForm1::ListButtonsEnabled() const
{
    return ListBox1->Items().Count() > 0;
}

bool TForm1::SoundButtonsEnabled() const
{
    return ListButtonsEnabled() || MediaPlayer1->Controller().sounding();
}

int TForm1::playingLength()
{
    try {
        return MediaPlayer1->Length();
    } catch (...) {
        // The device can play no more (its sound server has gone for good):
        // it is closed and the player stops, so the failure is reported
        // once, by whichever tick saw it first.
        MediaPlayer1->Close();
        PlayState = Stopped;
        throw;
    }
}
