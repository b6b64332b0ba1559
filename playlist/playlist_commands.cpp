// The playlist buttons: add a track, remove the selected one, clear the list.
// Add and remove set the selection from the values the last tick sampled.

#include "app/unit1.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/tfiledialog.h"
#include "platform/toolkit/tlistbox.h"
#include "ui/main_window/tform1.h"

void TForm1::SpeedButton4Click(QObject*)
{
    if (OpenDialog1->Execute())
        ListBox1->Items().Append(OpenDialog1->FileName());
    ListBox1->SetItemIndex(ItemCount);
}

void TForm1::SpeedButton6Click(QObject*)
{
    ListBox1->DeleteSelected();
    ListBox1->SetItemIndex(SelIndex - 1);
}

void TForm1::SpeedButton7Click(QObject*)
{
    ListBox1->Items().Clear();
    Application->MessageBox(StartupMessage);
}
