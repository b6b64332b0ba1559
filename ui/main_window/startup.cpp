// The window's creation handler and the exit button.

#include "platform/toolkit/application.h"
#include "platform/toolkit/ttimer.h"
#include "ui/main_window/tform1.h"
#include "ui/main_window/unit1.h"

void TForm1::FormCreate(QObject*)
{
    PlayState = Stopped;
    Timer2->SetEnabled(false);
    ListShown = ListShownYes;
    // Started with files, the player opens them instead of asking for some.
    if (startup_ == Startup::Message)
        Application->MessageBox(StartupMessage);
}

void TForm1::SpeedButton11Click(QObject*)
{
    Application->Halt();
}
