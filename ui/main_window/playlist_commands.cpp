// The playlist buttons: add a track, remove the selected one, clear the
// list, save it to a playlist file and replace it by one. Add and remove set
// the selection from the values the last tick sampled.

#include "ui/main_window/unit1.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/aside.h"
#include "platform/toolkit/tfiledialog.h"
#include "platform/toolkit/tlistbox.h"
#include "playlist/folder_scan.h"
#include "playlist/foreign_playlists.h"
#include "playlist/playlist_file.h"
#include "ui/main_window/tform1.h"

namespace {

// Runs `read` aside (a file on a share that stalls must not hold the
// window), then `use` with what it read on the window's thread, in the
// order the reads were asked for; a failure of either shows its box there.
template <class Read, class Use>
void readThen(AsideQueue& queue, Read read, Use use)
{
    queue.post([read = std::move(read), use = std::move(use)](std::stop_token) -> std::function<void()> {
        try {
            return [use, result = read()] { Application->HandleEvent([&] { use(result); }); };
        } catch (...) {
            return [error = std::current_exception()] {
                Application->HandleEvent([&] { std::rethrow_exception(error); });
            };
        }
    });
}

}  // namespace

void TForm1::SpeedButton4Click(QObject*)
{
    if (!OpenDialog1->Execute()) {
        ListBox1->SetItemIndex(ItemCount);
        return;
    }
    // An album kept in one file comes as its tracks: the file, its folder
    // and the sheets beside it are read first, and the entries come, and
    // the selection moves, once they are read.
    readThen(
        *reading_, [path = OpenDialog1->FileName()] { return entriesOfFile(path); },
        [this](const QStringList& entries) {
            for (const QString& entry : entries)
                ListBox1->Items().Append(entry);
            ListBox1->SetItemIndex(ItemCount);
        });
}

void TForm1::SpeedButton6Click(QObject*)
{
    const int removed = ListBox1->ItemIndex();
    ListBox1->DeleteSelected();
    ListBox1->SetItemIndex(SelIndex - 1);
    ListBox1->FocusAfterRemoval(removed);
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
    // The second filter entry saves an M3U8 list for other players.
    if (SaveDialog1->FilterIndex() == 2) {
        QString path = SaveDialog1->FileName();
        if (!path.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive))
            path += QStringLiteral(".m3u8");
        writePlaylistFile(path, encodeM3u8(entries));
        return;
    }
    writePlaylistFile(SaveDialog1->FileName() + QStringLiteral(".ml"), encodePlaylist(entries));
}

void TForm1::SpeedButton14Click(QObject*)
{
    if (!OpenDialog2->Execute())
        return;
    // Another player's list replaces the playlist as a ".ml" list does.
    // It is read aside, and replaces the playlist once read.
    if (const QString path = OpenDialog2->FileName(); isForeignPlaylist(path)) {
        readThen(
            *reading_, [path] { return readForeignPlaylist(path); },
            [this, path](const ForeignList& list) {
                replaceEntries(list.entries);
                if (list.leftOut > 0)
                    Application->MessageBox(leftOutMessage(path, list.leftOut));
            });
        return;
    }
    loadPlaylistFile(OpenDialog2->FileName());
}

void TForm1::loadPlaylistFile(const QString& path)
{
    replaceEntries(decodePlaylist(readPlaylistFile(path)));
}

void TForm1::replaceEntries(const QStringList& entries)
{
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
