/*
 * Defines the state the window's handlers share, with the play state read from and written to the
 * bound playback controller.
 */
#include "ui/main_window/unit1.h"

#include "playback/playback_controller.h"

TPlayState::operator char16_t() const
{
    return controller_ && controller_->playing() ? Playing : Stopped;
}

TPlayState& TPlayState::operator=(char16_t state)
{
    // Any letter other than Playing counts as stopped.
    if (controller_)
        controller_->setPlaying(state == Playing);
    return *this;
}

TPlayState PlayState;
QString TitleText;
std::int32_t SelIndex = 0;
std::int32_t ItemCount = 0;
char16_t ListShown = ListShownYes;

TForm1* Form1 = nullptr;
TAboutBox* AboutBox = nullptr;
TForm3* Form3 = nullptr;
