#include "platform/audio/file_media_devices.h"

#include "platform/audio/covers.h"
#include "platform/audio/decoded_device.h"
#include "platform/audio/decoder_opener.h"
#include "platform/audio/device_messages.h"
#include "platform/audio/file_tags.h"
#include "platform/audio/full_scale.h"
#include "platform/audio/midi_decoder.h"
#include "platform/audio/midi_file.h"
#include "platform/audio/mpg123_decoder.h"
#include "platform/audio/output.h"
#include "platform/audio/pulse_output.h"
#include "platform/audio/range_decoder.h"
#include "platform/audio/replay_gain.h"
#include "platform/audio/sndfile_decoder.h"
#include "platform/cue/album_tracks.h"
#include "platform/text/file_names.h"
#include "platform/text/track_title.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace audio {
namespace {

// The dedicated decoders, and Other for what none of them accepts.
enum class Kind { Sndfile, Mp3, Midi, Other };

constexpr qint64 kHeadBytes = 64 * 1024;
// No MIDI file comes near this; a larger "MIDI" file is not read whole.
constexpr qint64 kMaxMidiBytes = 64 * 1024 * 1024;

// Checks the path before anything opens it: a directory, a pipe or a device
// fails here and never blocks.
void checkRegularFile(const QString& path)
{
    struct stat info {};
    if (::stat(diskName(path).constData(), &info) != 0)
        throw DeviceError(messages::systemError(path, errno));
    if (!S_ISREG(info.st_mode))
        throw DeviceError(messages::notARegularFile(path));
}

QByteArray readBytes(const QString& path, qint64 limit)
{
    const int fd = ::open(diskName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DeviceError(messages::systemError(path, errno));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw DeviceError(messages::systemError(path, EIO));
    }
    return file.read(limit);
}

Kind chooseKind(const QString& path, const QByteArray& head)
{
    QList<Kind> kinds;
    if (looksLikeMidi(head))
        kinds << Kind::Midi;
    if (looksLikeSndfile(head))
        kinds << Kind::Sndfile;
    if (looksLikeMp3(head))
        kinds << Kind::Mp3;
    if (kinds.isEmpty())
        return Kind::Other;
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (Kind kind : kinds) {
        const bool matches = (kind == Kind::Mp3 && suffix == QLatin1String("mp3")) ||
                             (kind == Kind::Midi && (suffix == QLatin1String("mid") || suffix == QLatin1String("midi") ||
                                                     suffix == QLatin1String("rmi"))) ||
                             (kind == Kind::Sndfile && suffix == QLatin1String("wav"));
        if (matches)
            return kind;
    }
    return kinds.first();
}

}  // namespace

FileMediaDevices::FileMediaDevices(std::unique_ptr<AudioSink> sink, QStringList soundFonts,
                                   std::unique_ptr<DecoderOpener> others, QString coverCache)
    : sink_(std::move(sink)),
      soundFonts_(std::move(soundFonts)),
      others_(std::move(others)),
      midi_(createMidiModuleRenderer()),
      coverCache_(std::move(coverCache))
{
}

FileMediaDevices::~FileMediaDevices() = default;

std::unique_ptr<MediaDevice> FileMediaDevices::open(const QString& path)
{
    return openTrack(path, nullptr);
}

std::unique_ptr<MediaDevice> FileMediaDevices::openAfter(const QString& path, MediaDevice& current)
{
    return openTrack(path, &current);
}

std::unique_ptr<MediaDevice> FileMediaDevices::openTrack(const QString& path, MediaDevice* after)
{
    // The system would open the name up to the NUL: another file.
    if (path.contains(QChar(0)))
        throw DeviceError(messages::nulInName(path));
    if (const std::optional<cue::AlbumTrack> track = cue::findAlbumTrack(path))
        return openAlbumTrack(path, *track, after);
    bool midi = false;
    std::unique_ptr<Decoder> decoder = openDecoder(path, midi);
    // A MIDI file's name is the decoder's; other files' tags are TagLib's,
    // and FFmpeg's for the containers TagLib does not read (Matroska, say).
    TrackTags tags = decoder->tags();
    if (!midi) {
        const TrackTags read = readFileTags(path, coverCache_);
        if (!read.title.isEmpty() || !read.artist.isEmpty() || !read.album.isEmpty()) {
            tags = read;
        } else {
            tags.coverFile = read.coverFile;
            tags.replayGain = read.replayGain;
        }
    }
    return play(std::move(decoder), path, std::move(tags), after);
}

// A track of an album kept in one file: its range of the file, named by
// the sheet; the cover is the file's, and so is the level unless the sheet
// gives the track its own. Right after the track
// before it in the same file, it reads on from that track's decoder.
std::unique_ptr<MediaDevice> FileMediaDevices::openAlbumTrack(const QString& entry, const cue::AlbumTrack& album,
                                                              MediaDevice* after)
{
    const cue::Track& track = album.sheet.tracks[album.index];
    const TrackTags file = readFileTags(album.file, coverCache_);
    TrackTags tags;
    tags.title = track.title.isEmpty() ? QStringLiteral("Parça %1").arg(track.number) : track.title;
    tags.artist = track.performer.isEmpty() ? album.sheet.performer : track.performer;
    tags.album = album.sheet.title.isEmpty() ? file.album : album.sheet.title;
    tags.albumArtist = album.sheet.performer;
    tags.genre = file.genre;
    tags.trackNumber = track.number;
    tags.coverFile = file.coverFile;
    tags.replayGain = file.replayGain;
    if (std::optional<ReplayGain> own = replayGainFrom(track.replayGain, track.replayPeak, {}))
        tags.replayGain = own;

    const auto* before = dynamic_cast<const DecodedDevice*>(after);
    if (before && before->continuation().source && before->continuation().file == album.file) {
        const DecodedDevice::Continuation& on = before->continuation();
        const int rate = on.source->format().rate;
        const std::int64_t start = cue::startFrame(track, rate);
        const std::int64_t end = cue::endFrame(album.sheet, album.index, rate);
        if (start == on.end) {
            if (std::unique_ptr<DecodedDevice> device =
                    play(trackRange(on.source, start, start, end, tags, entry), entry, tags, after, true)) {
                device->setContinuation({album.file, end, on.source});
                return device;
            }
        }
    }
    bool midi = false;
    std::shared_ptr<Decoder> source = openDecoder(album.file, midi);
    const int rate = source->format().rate;
    const std::int64_t end = cue::endFrame(album.sheet, album.index, rate);
    std::unique_ptr<DecodedDevice> device =
        play(trackRange(source, 0, cue::startFrame(track, rate), end, tags, entry), entry, std::move(tags), after);
    device->setContinuation({album.file, end, std::move(source)});
    return device;
}

std::unique_ptr<DecodedDevice> FileMediaDevices::play(std::unique_ptr<Decoder> decoder, const QString& path,
                                                      TrackTags tags, MediaDevice* after, bool onlyAfter)
{
    const int rate = decoder->format().rate;
    // Levelled as its tags ask; the system volume is left alone.
    if (tags.replayGain)
        decoder = withReplayGain(std::move(decoder), *tags.replayGain);
    decoder = withinFullScale(std::move(decoder));
    const QString name = trackTitle(tags.title, path);
    // In the stream of the track before it where it can, else in its own.
    if (auto* before = dynamic_cast<DecodedDevice*>(after)) {
        if (std::unique_ptr<Output> output = before->output().follow(decoder, name))
            return std::make_unique<DecodedDevice>(std::move(output), rate, std::move(tags), true);
    }
    if (onlyAfter)
        return nullptr;
    std::unique_ptr<Output> output = sink_->open(std::move(decoder), path, name);
    return std::make_unique<DecodedDevice>(std::move(output), rate, std::move(tags));
}

std::unique_ptr<Decoder> FileMediaDevices::openDecoder(const QString& path, bool& midi)
{
    checkRegularFile(path);
    const QByteArray head = readBytes(path, kHeadBytes);
    if (head.isEmpty())
        throw DeviceError(messages::damaged(path, QStringLiteral("dosya boş")));

    const Kind kind = chooseKind(path, head);
    midi = kind == Kind::Midi;
    switch (kind) {
    case Kind::Other:
        return others_->open(path);
    case Kind::Sndfile:
        return openOrOthers(path, openSndfileDecoder);
    case Kind::Mp3:
        return openOrOthers(path, openMpg123Decoder);
    case Kind::Midi:
        break;
    }
    // Most MIDI files fit in the head already read.
    const QByteArray bytes = head.size() < kHeadBytes ? head : readBytes(path, kMaxMidiBytes + 1);
    if (bytes.size() > kMaxMidiBytes)
        throw DeviceError(messages::damaged(path, QStringLiteral("MIDI dosyası için fazla büyük")));
    MidiFile file;
    try {
        file = readMidiFile(bytes);
    } catch (const MidiFormatError& e) {
        throw DeviceError(messages::damaged(path, e.cause()));
    }
    // Without a SoundFont the module is not loaded for nothing.
    const QString soundFont = findSoundFont(soundFonts_);
    if (soundFont.isEmpty())
        throw DeviceError(messages::noSoundFont(path));
    return midi_->open(path, std::move(file), soundFont, sink_->outputRate(path));
}

// A file the dedicated decoder cannot open may still be one FFmpeg reads (a
// WAV that holds AAC, say); when neither opens it, the dedicated decoder's
// message says why.
std::unique_ptr<Decoder> FileMediaDevices::openOrOthers(const QString& path,
                                                        std::unique_ptr<Decoder> (*dedicated)(const QString&))
{
    try {
        return dedicated(path);
    } catch (const DeviceError& refused) {
        try {
            return others_->open(path);
        } catch (const DeviceError&) {
            throw refused;
        }
    }
}

std::unique_ptr<MediaDeviceFactory> createFileMediaDevices()
{
    return std::make_unique<FileMediaDevices>(createPulseSink(), standardSoundFontPaths(), createFfmpegModuleOpener(),
                                              standardCoverCache());
}

}  // namespace audio
