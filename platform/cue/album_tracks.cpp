/*
 * Turns album sheets into playlist entries, and entries back into tracks. albumIn and albumBeside
 * write an entry as the sheet's holder, a '#' and the track number; findAlbumTrack splits it again
 * and reads the sheet anew, since nothing is kept between calls. All three go through sheetOf,
 * which hides whether the sheet is a file of its own or sits in an audio file's tags.
 */
#include "platform/cue/album_tracks.h"

#include "platform/cue/embedded_sheet.h"
#include "platform/cue/tag_file.h"
#include "platform/text/file_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace cue {
namespace {

// No sheet comes near this.
constexpr qint64 kMaxSheetBytes = 1 << 20;
// A folder's sheets read in looking for the one beside an audio file.
constexpr qsizetype kMaxSheetsBeside = 64;

// The sheet that `holder` is or holds; FILE names are found beside a sheet
// file.
std::optional<Sheet> sheetOf(const QString& holder)
{
    if (isSheetName(holder)) {
        const TagFile file(holder);
        if (!file.isOpen() || file.size() > kMaxSheetBytes)
            return std::nullopt;
        return parseSheet(file.read(0, file.size()), QFileInfo(holder).path());
    }
    if (!mayKeepSheet(holder))
        return std::nullopt;
    const QByteArray embedded = embeddedSheet(holder);
    if (embedded.isEmpty())
        return std::nullopt;
    // With no folder given the parser leaves the tracks' file names empty, so the holder itself is
    // filled in as their file.
    Sheet sheet = parseSheet(embedded, {});
    for (Track& track : sheet.tracks)
        track.file = holder;
    return sheet;
}

bool exists(const QString& path)
{
    // Any failure of stat counts as not existing, be it a missing name or a folder that may not be
    // searched.
    struct stat info {};
    return ::stat(diskName(path).constData(), &info) == 0;
}

}  // namespace

bool isSheetName(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0;
}

Album albumIn(const QString& path)
{
    Album album;
    if (const std::optional<Sheet> sheet = sheetOf(path))
        for (const Track& track : sheet->tracks) {
            album.entries << path + u'#' + QString::number(track.number);
            if (!album.files.contains(track.file))
                album.files << track.file;
        }
    return album;
}

Album albumBeside(const QString& file)
{
    const QFileInfo info(file);
    const QDir folder = info.dir();
    QStringList names = folder.entryList({QStringLiteral("*.cue")}, QDir::Files | QDir::Readable, QDir::Name);
    // The sheets named after the file first.
    const QStringList named{info.completeBaseName() + QStringLiteral(".cue"), info.fileName() + QStringLiteral(".cue")};
    // For Konser.flac, Konser.cue ranks 0, Konser.flac.cue ranks 1 and the others 2; the stable
    // sort keeps those others in name order.
    const auto rank = [&](const QString& name) {
        const qsizetype at = named.indexOf(name);
        return at < 0 ? named.size() : at;
    };
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    // The cut comes after the sort, so a sheet named after the file is not lost to it.
    for (const QString& name : names.first(std::min(names.size(), kMaxSheetsBeside))) {
        const QString sheetPath = folder.filePath(name);
        const std::optional<Sheet> sheet = sheetOf(sheetPath);
        if (!sheet)
            continue;
        Album album;
        // parseSheet has made the FILE names absolute, so they are compared with the absolute
        // path.
        for (const Track& track : sheet->tracks)
            if (track.file == info.absoluteFilePath())
                album.entries << sheetPath + u'#' + QString::number(track.number);
        if (!album.entries.isEmpty()) {
            album.files << file;
            return album;
        }
    }
    return {};
}

std::optional<AlbumTrack> findAlbumTrack(const QString& entry)
{
    // The last '#' parts the entry, so that names may hold one too: "/m/A#1.cue#3" is track 3 of
    // "/m/A#1.cue".
    const qsizetype hash = entry.lastIndexOf(u'#');
    if (hash <= 0 || hash == entry.size() - 1 || exists(entry))
        return std::nullopt;
    // Digits alone: "x.cue#2 " or "x.cue#2\n" is not track 2.
    const QStringView digits = QStringView(entry).sliced(hash + 1);
    // Nine digits fit an int, so toInt below cannot overflow.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const int number = digits.toInt();
    const QString holder = entry.first(hash);
    std::optional<Sheet> sheet = sheetOf(holder);
    if (!sheet)
        return std::nullopt;
    // The first track with the number is taken. The braces are evaluated from left to right, so
    // the file name is copied before the sheet is moved from.
    for (qsizetype i = 0; i < sheet->tracks.size(); ++i)
        if (sheet->tracks[i].number == number)
            return AlbumTrack{sheet->tracks[i].file, std::move(*sheet), i};
    return std::nullopt;
}

}  // namespace cue
