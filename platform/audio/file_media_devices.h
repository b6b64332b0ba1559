#pragma once

#include "platform/audio/media_device.h"

#include <QStringList>
#include <memory>

namespace cue {
struct AlbumTrack;
}

namespace audio {

class AudioSink;
class DecodedDevice;
class Decoder;
class DecoderOpener;
class MidiRenderer;

// Opens files by their content, and the tracks of albums kept in one file
// as cue/album_tracks.h names them: WAV and the other containers libsndfile
// reads (AIFF, FLAC, Ogg Vorbis, Opus), MP3 and MP2, MIDI and RMI through
// their dedicated decoders; the extension only breaks ties between kinds
// that accept the content. What none of them accepts or opens goes to
// `others` (FFmpeg: AAC, ALAC, WMA, WavPack, APE, Musepack ...).
class FileMediaDevices : public MediaDeviceFactory {
public:
    // `soundFonts` are the places to look for a General MIDI SoundFont, in
    // order; `coverCache` the folder the tracks' covers are put in.
    FileMediaDevices(std::unique_ptr<AudioSink> sink, QStringList soundFonts, std::unique_ptr<DecoderOpener> others,
                     QString coverCache);
    ~FileMediaDevices() override;

    std::unique_ptr<MediaDevice> open(const QString& path) override;
    std::unique_ptr<MediaDevice> openAfter(const QString& path, MediaDevice& current) override;

private:
    // Opens `path`, to follow `after` when it is given.
    std::unique_ptr<MediaDevice> openTrack(const QString& path, MediaDevice* after);
    std::unique_ptr<MediaDevice> openAlbumTrack(const QString& entry, const cue::AlbumTrack& album, MediaDevice* after);
    // The decoder for a file, by its content; `midi` says whether it is a
    // MIDI file, which names itself.
    std::unique_ptr<Decoder> openDecoder(const QString& path, bool& midi);
    // Plays the decoder, in the stream of `after` where it can follow it;
    // else in a stream of its own, or, `onlyAfter`, not at all (null).
    std::unique_ptr<DecodedDevice> play(std::unique_ptr<Decoder> decoder, const QString& path, TrackTags tags,
                                        MediaDevice* after, bool onlyAfter = false);
    std::unique_ptr<Decoder> openOrOthers(const QString& path, std::unique_ptr<Decoder> (*dedicated)(const QString&));

    std::unique_ptr<AudioSink> sink_;
    QStringList soundFonts_;
    std::unique_ptr<DecoderOpener> others_;
    std::unique_ptr<MidiRenderer> midi_;
    QString coverCache_;
};

// The sound server's output, the standard SoundFont places and FFmpeg's
// module.
std::unique_ptr<MediaDeviceFactory> createFileMediaDevices();

}  // namespace audio
