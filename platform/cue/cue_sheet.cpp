/*
 * Parses a CUE sheet line by line and turns its times into sample frames. parseSheet splits a line
 * with words, acts on the first word and keeps one open track, which the next FILE or TRACK line
 * or the end of the text closes. Commands it does not know are passed over. startFrame and
 * endFrame then work from the parsed tracks alone.
 */
#include "platform/cue/cue_sheet.h"

#include "platform/text/file_names.h"
#include "platform/text/legacy_text.h"

namespace cue {
namespace {

// The line's words: runs of blanks part them, double quotes keep blanks in
// one word.
QStringList words(QStringView line)
{
    QStringList result;
    qsizetype i = 0;
    while (i < line.size()) {
        // The CR of a CR LF line end is a blank too, and so drops out here.
        while (i < line.size() && line[i].isSpace())
            ++i;
        if (i >= line.size())
            break;
        QString word;
        if (line[i] == u'"') {
            const qsizetype close = line.indexOf(u'"', i + 1);
            // A quote that is not closed runs to the line's end. `i` then lands one past the size,
            // which the loops' tests allow for.
            const qsizetype end = close < 0 ? line.size() : close;
            word = line.sliced(i + 1, end - i - 1).toString();
            i = end + 1;
        } else {
            const qsizetype start = i;
            while (i < line.size() && !line[i].isSpace())
                ++i;
            word = line.sliced(start, i - start).toString();
        }
        result << word;
    }
    return result;
}

// "mm:ss:ff" as CD frames; -1 when it is not one.
std::int64_t cdFrames(const QString& time)
{
    const QStringList parts = time.split(u':');
    if (parts.size() != 3)
        return -1;
    bool ok[3] = {};
    const long long minutes = parts[0].toLongLong(&ok[0]);
    const int seconds = parts[1].toInt(&ok[1]);
    const int frames = parts[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || minutes < 0 || minutes > 100000 || seconds < 0 || seconds > 59 || frames < 0 ||
        frames > 74)
        return -1;
    // "03:25:37" gives (3 * 60 + 25) * 75 + 37 = 15412.
    return (minutes * 60 + seconds) * 75 + frames;
}

}  // namespace

Sheet parseSheet(QByteArrayView bytes, const QString& folder)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString text = legacyText(bytes);
    Sheet sheet;
    QString file;
    Track track;
    bool inTrack = false;
    // A sheet file's track before any FILE line is in no file: left out.
    const auto finish = [&] {
        // A start still at -1 means that no usable INDEX 01 was seen.
        if (inTrack && track.start >= 0 && (folder.isEmpty() || !track.file.isEmpty()))
            sheet.tracks << track;
        inTrack = false;
    };
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QStringList w = words(line);
        if (w.isEmpty())
            continue;
        const QString command = w[0].toUpper();
        if (command == QLatin1String("FILE") && w.size() >= 2) {
            finish();
            // Backslashes part folders in sheets written on Windows, but are ordinary name
            // characters on Linux.
            file = folder.isEmpty() ? QString() : absolutePath(QString(w[1]).replace(u'\\', u'/'), folder);
        } else if (command == QLatin1String("TRACK") && w.size() >= 2) {
            finish();
            bool ok = false;
            const int number = w[1].toInt(&ok);
            if (!ok || number < 0)
                continue;
            // The file is that of the last FILE line; the start stays -1 until an INDEX 01 sets
            // it.
            track = Track{number, {}, {}, file, -1, {}, {}};
            inTrack = true;
        } else if (command == QLatin1String("TITLE") && w.size() >= 2) {
            (inTrack ? track.title : sheet.title) = w[1].trimmed();
        } else if (command == QLatin1String("PERFORMER") && w.size() >= 2) {
            (inTrack ? track.performer : sheet.performer) = w[1].trimmed();
        } else if (command == QLatin1String("REM") && w.size() >= 3 && inTrack) {
            const QString field = w[1].toUpper();
            // words has parted "-6.20 dB" at its blank; the join restores it.
            const QString value = w.sliced(2).join(u' ');
            if (field == QLatin1String("REPLAYGAIN_TRACK_GAIN"))
                track.replayGain = value;
            else if (field == QLatin1String("REPLAYGAIN_TRACK_PEAK"))
                track.replayPeak = value;
        } else if (command == QLatin1String("INDEX") && w.size() >= 3 && inTrack && w[1].toInt() == 1) {
            // INDEX 00, the gap before a track, is not taken. A malformed time gives -1, with
            // which finish leaves the track out.
            track.start = cdFrames(w[2]);
        }
    }
    finish();
    return sheet;
}

std::int64_t startFrame(const Track& track, int rate)
{
    // Rounds to the nearest frame: at 44100 a CD frame is exactly 588 frames, while at 32000 a
    // start of 1 gives 32037 / 75 = 427 for 426.67.
    return (track.start * rate + 37) / 75;
}

std::int64_t endFrame(const Sheet& sheet, qsizetype index, int rate)
{
    // Taking the end from the next track's startFrame makes the two tracks meet without gap or
    // overlap, however the rounding falls. `index` must be a valid one.
    if (index + 1 < sheet.tracks.size() && sheet.tracks[index + 1].file == sheet.tracks[index].file)
        return startFrame(sheet.tracks[index + 1], rate);
    return -1;
}

}  // namespace cue
