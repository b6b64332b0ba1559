/*
 * Turns a folder or a single file into the list of entries to play, with albums replaced by their
 * tracks. A folder scan goes depth first: each folder is read, its names are sorted, its files
 * pass through the album step, and then its sub-folders are visited. One FolderScan carries the
 * result and the set of folders already seen through the recursion. The stop token is checked on
 * entering a folder and at each directory entry, so an early stop returns a partial list.
 */
#include "playlist/folder_scan.h"

#include "platform/audio/playable_types.h"
#include "platform/cue/album_tracks.h"
#include "platform/text/display_path.h"
#include "platform/text/file_names.h"
#include "platform/toolkit/errors.h"

#include <QSet>

#include <algorithm>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

// Both lists hold full paths as text, not bare names, in the order the directory gave them.
struct Entries {
    QStringList files;
    QStringList folders;
};

// The folder's visible entries by kind, read by their real bytes.
Entries readFolder(const QByteArray& diskPath, const QString& path, const std::stop_token& stop)
{
    Entries entries;
    DIR* folder = ::opendir(diskPath.constData());
    if (!folder)
        return entries;
    while (const dirent* entry = ::readdir(folder)) {
        if (stop.stop_requested())
            break;
        const QByteArrayView name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        const QString text = fileNameText(name);
        // Only folders and regular files count: a pipe, a socket, a device
        // or a dangling link is never a track, whatever its name.
        bool directory = entry->d_type == DT_DIR;
        bool regular = entry->d_type == DT_REG;
        // For a link the type tells nothing of its target, and some file systems report no type,
        // so stat() decides by following the link. When it fails, both flags end up false and the
        // entry is skipped.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            const bool found = ::stat((diskPath + '/' + name.toByteArray()).constData(), &info) == 0;
            directory = found && S_ISDIR(info.st_mode);
            regular = found && S_ISREG(info.st_mode);
        }
        if (directory)
            entries.folders << path + u'/' + text;
        else if (regular && (audio::isPlayableName(text) || cue::isSheetName(text)))
            entries.files << path + u'/' + text;
    }
    ::closedir(folder);
    return entries;
}

// "Parça 2" before "Parça 10": runs of digits compare by their value,
// the rest without regard to case.
bool naturalLess(const QString& a, const QString& b)
{
    // The two positions advance separately, because equal numbers may take different lengths:
    // after "007" and "7" they stand two characters apart.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QStringView x = QStringView(a).sliced(i, ei - i);
            QStringView y = QStringView(b).sliced(j, ej - j);
            // One digit is always left, so "000" becomes "0" and compares equal to it.
            while (x.size() > 1 && x.front() == u'0')
                x = x.sliced(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.sliced(1);
            // Without leading zeros the longer run is the larger number, so "2" comes before "10"
            // by length alone. Nothing is converted to an integer, so a run of any length cannot
            // overflow.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int c = x.compare(y); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // At least one name is used up here, so the one with nothing left comes first: "Song" before
    // "Song 2". Equal remainders mean that both are used up.
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    return a < b;  // the same but for case or leading zeros: one order still
}

// A folder's files with its albums as their tracks: a sheet's tracks in
// the sheet's place, and not the audio files it covers as well; an audio
// file with a sheet inside, its tracks. A sheet with no track is passed
// over.
QStringList withAlbums(const QStringList& files)
{
    // All sheets are read before any file is placed, because an audio file can sort ahead of the
    // sheet that covers it, as "x.ape" does before "x.cue".
    QList<cue::Album> albums;
    QSet<QString> covered;
    for (const QString& file : files)
        if (cue::isSheetName(file)) {
            cue::Album& album = albums.emplace_back(cue::albumIn(file));
            for (const QString& audio : std::as_const(album.files))
                covered.insert(audio);
        }
    QStringList result;
    // Counts the sheets met in this second pass. It matches the index in `albums` only because
    // both loops run over the same order with the same test, and a sheet without tracks still
    // takes its slot.
    qsizetype sheet = 0;
    for (const QString& file : files) {
        if (cue::isSheetName(file)) {
            result += albums[sheet++].entries;
        } else if (!covered.contains(file)) {
            const cue::Album inside = cue::albumIn(file);
            result += inside.entries.isEmpty() ? QStringList{file} : inside.entries;
        }
    }
    return result;
}

// Serves one scan only: run() moves the result out, and the folders seen stay recorded.
class FolderScan {
public:
    explicit FolderScan(std::stop_token stop) : stop_(std::move(stop)) {}

    QStringList run(const QString& folder)
    {
        QString root = folder;
        // Keeps doubled slashes out of the paths built below: "/music//" becomes "/music". The
        // length test leaves the root "/" whole.
        while (root.size() > 1 && root.endsWith(u'/'))
            root.chop(1);
        visit(root);
        return std::move(found_);
    }

private:
    void visit(const QString& path)
    {
        if (stop_.stop_requested())
            return;
        const QByteArray diskPath = diskName(path);
        struct stat info {};
        // The folder is recorded before its contents are read, so a link leading back to a parent
        // fails the insert and the recursion ends. A folder that cannot be examined is passed
        // over.
        if (::stat(diskPath.constData(), &info) != 0 || !seen_.insert({info.st_dev, info.st_ino}).second)
            return;
        // When a stop cuts this short, the files read so far are still sorted and added; the
        // visits to sub-folders then return at once.
        Entries entries = readFolder(diskPath, path, stop_);
        std::sort(entries.files.begin(), entries.files.end(), naturalLess);
        std::sort(entries.folders.begin(), entries.folders.end(), naturalLess);
        found_ += withAlbums(entries.files);
        for (const QString& sub : std::as_const(entries.folders))
            visit(sub);
    }

    const std::stop_token stop_;
    // Device and inode together identify a folder, as inode numbers repeat between file systems.
    std::set<std::pair<dev_t, ino_t>> seen_;
    QStringList found_;
};

}  // namespace

QStringList playableFilesUnder(const QString& folder, std::stop_token stop)
{
    return FolderScan(std::move(stop)).run(folder);
}

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(diskName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QStringList entriesOfFile(const QString& path)
{
    // The order matters: tracks held by the file itself win, a sheet without any raises the error,
    // and only an audio file goes on to look for a sheet beside it.
    if (const cue::Album album = cue::albumIn(path); !album.entries.isEmpty())
        return album.entries;
    if (cue::isSheetName(path))
        throw EStreamError(QStringLiteral("\"%1\" bozuk: CUE dosyasında çalınacak parça yok").arg(displayPath(path)));
    if (const cue::Album beside = cue::albumBeside(path); !beside.entries.isEmpty())
        return beside.entries;
    return {path};
}
