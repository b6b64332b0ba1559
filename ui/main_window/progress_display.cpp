// The once-a-second display tick: the scrolling title in the banner and the
// task bar, the progress bar and the elapsed time.

#include "platform/toolkit/application.h"
#include "platform/toolkit/tlabel.h"
#include "platform/toolkit/ttrackbar.h"
#include "playback/time_format.h"
#include "playback/playback_controller.h"
#include "playback/tmediaplayer.h"
#include "ui/main_window/tform1.h"
#include "ui/main_window/unit1.h"

void TForm1::Timer2Timer(QObject*)
{
    // Turn the title left by one character; show it without the character
    // that has just moved to the end.
    const QString first = firstCharacter(TitleText);
    TitleText.remove(0, first.size());
    Label2->SetCaption(TitleText);
    Application->SetTitle(TitleText);
    TitleText += first;

    // Between tracks (one still opening, or the next to be tried after a
    // failed advance) the device is asked nothing.
    if (PlayState != Playing || MediaPlayer1->Opening() || MediaPlayer1->Controller().advanceFailed())
        return;
    const std::int32_t length = playingLength();
    const std::int32_t position = MediaPlayer1->Position();
    // Max first, so the position is clamped against this track's range.
    TrackBar4->SetMax(length / 1000);
    TrackBar4->SetPosition(position / 1000);
    Label3->SetCaption(FormatMinSec(position));
}
