// Albums kept in one file, on arbitrary bytes; the first byte picks what
// the rest is:
//   0  a CUE sheet's text: every track is in a file, named by an absolute
//      path, and starts at a frame of it;
//   1  an audio file's tags (FLAC, Ogg, APE), for the sheet inside them:
//      never more than the file holds, read as a sheet like any other;
//   2  a sheet beside its file, with the entry "f.cue#N" (N the next byte)
//      and "f.cue#N" followed by the rest of the input as text: a track
//      found is one of the sheet's, in its file, and a name that goes on
//      past the number names none.

#include "platform/cue/album_tracks.h"
#include "platform/cue/cue_sheet.h"
#include "platform/cue/embedded_sheet.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void checkSheet(const cue::Sheet& sheet, bool inFile)
{
    for (qsizetype i = 0; i < sheet.tracks.size(); ++i) {
        const cue::Track& track = sheet.tracks[i];
        const std::int64_t start = cue::startFrame(track, 44100);
        const std::int64_t end = cue::endFrame(sheet, i, 44100);
        if (track.start < 0 || start < 0 || end < -1 || (inFile != track.file.isEmpty()) ||
            (!track.file.isEmpty() && !track.file.startsWith(u'/')))
            std::abort();
    }
}

// A file that lives in memory, rewritten for each input.
const QString& memoryFile(const QByteArray& bytes)
{
    static const int fd = ::memfd_create("tags", MFD_CLOEXEC);
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0) != bytes.size())
        std::abort();
    return path;
}

// A folder of this process's own, with the audio file its sheets name.
const QString& albumFolder()
{
    static const QString folder = [] {
        char name[] = "/tmp/fuzz-sheets-XXXXXX";
        if (!::mkdtemp(name))
            std::abort();
        QFile audio(QString::fromLatin1(name) + QLatin1String("/a.wav"));
        if (!audio.open(QIODevice::WriteOnly))
            std::abort();
        return QString::fromLatin1(name);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    switch (data[0] % 3) {
    case 0:
        checkSheet(cue::parseSheet(bytes, QStringLiteral("/l")), false);
        break;
    case 1: {
        const QByteArray sheet = cue::embeddedSheet(memoryFile(bytes));
        if (sheet.size() > bytes.size())
            std::abort();
        checkSheet(cue::parseSheet(sheet, {}), true);
        break;
    }
    case 2: {
        if (bytes.isEmpty())
            return 0;
        const QString sheetPath = albumFolder() + QLatin1String("/f.cue");
        QFile sheetFile(sheetPath);
        if (!sheetFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        sheetFile.write(bytes.sliced(1));
        sheetFile.close();
        const QString entry = sheetPath + u'#' + QString::number(static_cast<unsigned char>(bytes[0]));
        if (const auto track = cue::findAlbumTrack(entry)) {
            if (track->index < 0 || track->index >= track->sheet.tracks.size() || track->file.isEmpty() ||
                track->sheet.tracks[track->index].number != static_cast<unsigned char>(bytes[0]))
                std::abort();
        }
        // A number followed by anything but its end names no track.
        const QString longer = entry + QString::fromLatin1(bytes.sliced(1, std::min<qsizetype>(bytes.size() - 1, 8)));
        if (longer != entry && !longer.sliced(entry.size()).front().isDigit() && cue::findAlbumTrack(longer))
            std::abort();
        for (const QString& name : cue::albumIn(sheetPath).entries)
            if (!name.startsWith(sheetPath + u'#') || !cue::findAlbumTrack(name))
                std::abort();
        break;
    }
    }
    return 0;
}
