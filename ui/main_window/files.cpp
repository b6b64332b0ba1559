// Files handed to the player from outside: its command line and drops on
// the playlist.

#include "platform/toolkit/application.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "ui/main_window/tform1.h"

#include <QFileInfo>

namespace {

bool isPlaylistFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("ml"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void TForm1::OpenFiles(const QStringList& paths, bool play)
{
    // The index of the first entry added that is still in the list.
    int first = -1;
    for (const QString& path : paths) {
        // Each file on its own: one that fails shows its box once, and the
        // others still come.
        Application->HandleEvent([&] {
            if (isPlaylistFile(path)) {
                loadPlaylistFile(path);
                first = ListBox1->Items().Count() > 0 ? 0 : -1;  // what came before is gone
                return;
            }
            ListBox1->Items().Append(path);
            if (first < 0)
                first = ListBox1->Items().Count() - 1;
        });
    }
    if (!play || first < 0)
        return;
    ListBox1->SetItemIndex(first);
    Application->HandleEvent([this] { SpeedButton1->Click(); });
}
