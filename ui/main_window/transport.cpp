// The playback controller: the transport buttons, a double click on the
// playlist, and the 500 ms tick that moves on when a track has ended.

#include "ui/main_window/unit1.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/errors.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/ttimer.h"
#include "playback/tmediaplayer.h"
#include "ui/main_window/tform1.h"

void TForm1::playSelectedEntry()
{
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
    // A file on a slow folder goes on opening; the steps after the open
    // follow when it has (trackOpened).
    if (!MediaPlayer1->Opening())
        startOpenedTrack();
}

void TForm1::startOpenedTrack()
{
    MediaPlayer1->Play();
    Timer2->SetEnabled(true);
    TitleText += u'-';
}

void TForm1::trackOpened(const QString& error)
{
    Application->HandleEvent([&] {
        if (!error.isEmpty()) {
            PlayState = Stopped;
            throw EMCIDeviceError(error);
        }
        startOpenedTrack();
    });
}

void TForm1::SpeedButton1Click(QObject*)
{
    playSelectedEntry();
}

void TForm1::ListBox1DblClick(QObject*)
{
    playSelectedEntry();
}

void TForm1::ListBox1Enter(QObject*)
{
    playSelectedEntry();
}

void TForm1::SpeedButton2Click(QObject*)
{
    MediaPlayer1->Close();
    PlayState = Stopped;
}

void TForm1::SpeedButton3Click(QObject*)
{
    MediaPlayer1->Pause();
}

void TForm1::SpeedButton5Click(QObject*)
{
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

    // While a track opens there is nothing to have ended.
    if (PlayState != Playing || MediaPlayer1->Opening())
        return;
    const int length = playingLength();
    if (MediaPlayer1->Position() != length)
        return;
    ListBox1->SetItemIndex(ItemCount - 1 == SelIndex ? 0 : SelIndex + 1);
    try {
        SpeedButton1->Click();
    } catch (...) {
        // The advance failed (the list was emptied, or the next file cannot
        // be played): the ended track is closed and the player stops, so the
        // failure is reported once and not on every tick.
        MediaPlayer1->Close();
        PlayState = Stopped;
        throw;
    }
}

bool TForm1::ListButtonsEnabled() const
{
    return ListBox1->Items().Count() > 0;
}

bool TForm1::SoundButtonsEnabled() const
{
    return ListButtonsEnabled() || (PlayState == Playing && (MediaPlayer1->DeviceOpen() || MediaPlayer1->Opening()));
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
