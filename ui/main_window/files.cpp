// Files handed to the player from outside: its command line, a second
// start, the media-player service and drops on the playlist. A folder
// becomes the playable files under it, another player's list its entries,
// an album kept in one file its tracks, a ".ml" list replaces the playlist.

#include "platform/toolkit/application.h"
#include "platform/toolkit/aside.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "playlist/folder_scan.h"
#include "playlist/foreign_playlists.h"
#include "ui/main_window/tform1.h"

#include <QFileInfo>

#include <exception>

// What one path handed over becomes: a ".ml" list to open, or entries to
// add, or the error that reading it raised.
struct TForm1::Handed {
    QString path;
    bool playlistFile = false;
    QStringList entries;
    qsizetype leftOut = 0;  // past the most taken from another player's list
    std::exception_ptr error;
};

namespace {

bool isPlaylistFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("ml"), Qt::CaseInsensitive) == 0;
}

// Reads folders and other players' lists; runs aside, as a folder on a
// network share may take long, and gives up once `stop` is requested.
QList<TForm1::Handed> readHanded(const QStringList& paths, const std::stop_token& stop)
{
    QList<TForm1::Handed> handed;
    for (const QString& path : paths) {
        if (stop.stop_requested())
            break;
        TForm1::Handed& h = handed.emplace_back(TForm1::Handed{path, isPlaylistFile(path), {}, 0, nullptr});
        try {
            // A ".ml" list is opened on the window's thread, as the open
            // button opens it.
            if (h.playlistFile)
                continue;
            if (isFolder(path))
                h.entries = playableFilesUnder(path, stop);
            else if (isForeignPlaylist(path)) {
                ForeignList list = readForeignPlaylist(path);
                h.entries = std::move(list.entries);
                h.leftOut = list.leftOut;
            }
            else
                h.entries = entriesOfFile(path);
        } catch (...) {
            h.error = std::current_exception();
        }
    }
    return handed;
}

}  // namespace

void TForm1::OpenFiles(const QStringList& paths, bool play)
{
    if (play)
        commandCame();
    const quint64 given = commandsCame_;
    reading_->post([this, paths, play, given](std::stop_token stop) -> std::function<void()> {
        QList<Handed> handed = readHanded(paths, stop);
        return [this, handed = std::move(handed), play, given] { addHanded(handed, play, given); };
    });
}

void TForm1::addHanded(const QList<Handed>& handed, bool play, quint64 given)
{
    // The index of the first entry added that is still in the list.
    int first = -1;
    for (const Handed& h : handed) {
        // Each path on its own: one that fails shows its box once, and the
        // others still come.
        Application->HandleEvent([&] {
            if (h.error)
                std::rethrow_exception(h.error);
            if (h.playlistFile) {
                loadPlaylistFile(h.path);
                first = ListBox1->Items().Count() > 0 ? 0 : -1;  // what came before is gone
                return;
            }
            TListItems& items = ListBox1->Items();
            items.BeginUpdate();
            try {
                for (const QString& entry : h.entries) {
                    items.Append(entry);
                    if (first < 0)
                        first = items.Count() - 1;
                }
            } catch (...) {
                items.EndUpdate();
                throw;
            }
            items.EndUpdate();
            if (h.leftOut > 0)
                Application->MessageBox(leftOutMessage(h.path, h.leftOut));
        });
    }
    // A command that came after the handover (while it was read, or while
    // a box of its own was open) wins: the entries stay, unplayed.
    if (!play || first < 0 || commandsCame_ != given)
        return;
    ListBox1->SetItemIndex(first);
    // The play button's steps, not its click: this start is no new command.
    Application->HandleEvent([this] { playSelectedEntry(); });
}
