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

#include <utility>

void TForm1::playSelectedEntry()
{
    openByAdvance_ = std::exchange(advancing_, false);
    advanceFailed_ = false;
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
    failedInRow_ = 0;
    MediaPlayer1->Play();
    Timer2->SetEnabled(true);
    TitleText += u'-';
}

void TForm1::trackOpened(const QString& error)
{
    if (!error.isEmpty() && openByAdvance_) {
        advanceFailed(std::make_exception_ptr(EMCIDeviceError(error)));
        return;
    }
    Application->HandleEvent([&] {
        if (!error.isEmpty()) {
            PlayState = Stopped;
            throw EMCIDeviceError(error);
        }
        startOpenedTrack();
    });
}

void TForm1::commandCame()
{
    ++commandsCame_;
}

void TForm1::SpeedButton1Click(QObject*)
{
    if (!advancing_)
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
    advanceFailed_ = false;
}

void TForm1::SpeedButton3Click(QObject*)
{
    MediaPlayer1->Pause();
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
    if (!advanceFailed_) {
        const int length = playingLength();
        if (MediaPlayer1->Position() != length)
            return;
    }
    ListBox1->SetItemIndex(ItemCount - 1 == SelIndex ? 0 : SelIndex + 1);
    advance();
}

void TForm1::advance()
{
    advancing_ = true;
    try {
        SpeedButton1->Click();
    } catch (...) {
        advancing_ = false;
        if (ListBox1->Items().Count() > 0) {
            advanceFailed(std::current_exception());
            return;
        }
        // The list was emptied: the ended track is closed and the player
        // stops, so the failure is reported once and not on every tick.
        MediaPlayer1->Close();
        PlayState = Stopped;
        advanceFailed_ = false;
        throw;
    }
}

void TForm1::advanceFailed(const std::exception_ptr& error)
{
    openByAdvance_ = false;
    if (++failedInRow_ >= ListBox1->Items().Count()) {
        // A whole round has failed: nothing here plays.
        failedInRow_ = 0;
        advanceFailed_ = false;
        MediaPlayer1->Close();
        PlayState = Stopped;
    } else {
        advanceFailed_ = true;
        PlayState = Playing;
    }
    if (advanceBoxOpen_)
        return;
    // The ticks go on while the box is open, and the music with them.
    advanceBoxOpen_ = true;
    Application->HandleEvent([&] { std::rethrow_exception(error); });
    advanceBoxOpen_ = false;
}

bool TForm1::betweenTracks() const
{
    return MediaPlayer1->Opening() || advanceFailed_;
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
