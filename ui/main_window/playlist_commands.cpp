// The playlist buttons: add a track, remove the selected one, clear the
// list, save it to a playlist file and replace it by one. Add and remove set
// the selection from the values the last tick sampled.

#include "ui/main_window/unit1.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/tfiledialog.h"
#include "platform/toolkit/tlistbox.h"
#include "playlist/playlist_file.h"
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

void TForm1::SpeedButton13Click(QObject*)
{
    if (!SaveDialog1->Execute())
        return;
    QStringList entries;
    const TListItems& items = ListBox1->Items();
    entries.reserve(items.Count());
    for (int i = 0; i < items.Count(); ++i)
        entries << items.Get(i);
    writePlaylistFile(SaveDialog1->FileName() + QStringLiteral(".ml"), encodePlaylist(entries));
}

void TForm1::SpeedButton14Click(QObject*)
{
    if (!OpenDialog2->Execute())
        return;
    loadPlaylistFile(OpenDialog2->FileName());
}

void TForm1::loadPlaylistFile(const QString& path)
{
    const QStringList entries = decodePlaylist(readPlaylistFile(path));
    TListItems& items = ListBox1->Items();
    items.BeginUpdate();
    try {
        items.Clear();
        for (const QString& entry : entries)
            items.Append(entry);
    } catch (...) {
        items.EndUpdate();
        throw;
    }
    items.EndUpdate();
    ListBox1->SetItemIndex(0);
}
