/*
 * Puts the player in its stopped state, with Timer2 off, before the start-up message;
 * SpeedButton11 ends the program.
 */
#include "app/project2.h"
#include "app/unit1.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/ttimer.h"
#include "ui/main_window/tform1.h"

void TForm1::FormCreate(QObject*)
{
    PlayState = Stopped;
    Timer2->SetEnabled(false);
    ListShown = ListShownYes;
    Application->MessageBox(StartupMessage);
}

void TForm1::SpeedButton11Click(QObject*)
{
    Halt();
}
