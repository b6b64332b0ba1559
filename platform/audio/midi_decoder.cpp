#include "platform/audio/midi_decoder.h"

#include "platform/audio/device_messages.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <fluidsynth.h>
#include <mutex>

namespace audio {
namespace {

// FluidSynth's default (0.2) plays a General MIDI arrangement some 13 dB
// below full scale. This level brings typical files to within a few dB of it
// while the densest (32 voices struck at once on 16 channels) still peak
// below it: measured with FluidR3_GM and TimGM6mb.
constexpr double kGain = 0.45;

void silenceFluidSynthLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

struct SettingsDeleter {
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};
struct PlayerDeleter {
    void operator()(fluid_player_t* player) const { delete_fluid_player(player); }
};
using Settings = std::unique_ptr<fluid_settings_t, SettingsDeleter>;
using Synth = std::unique_ptr<fluid_synth_t, SynthDeleter>;
using Player = std::unique_ptr<fluid_player_t, PlayerDeleter>;

// The synthesizer's parts, declared so that they go in the order FluidSynth
// needs: the player, then the synth, then its settings.
struct Synthesizer {
    Settings settings;
    Synth synth;
    Player player;
};

class MidiDecoder : public ExactLengthDecoder {
public:
    MidiDecoder(Synthesizer synthesizer, int rate, std::int64_t frames, QString title)
        : ExactLengthDecoder({rate, 2}, frames), synthesizer_(std::move(synthesizer)), title_(std::move(title))
    {
    }

    TrackTags tags() const override
    {
        TrackTags tags;
        tags.title = title_;
        return tags;
    }

protected:
    std::size_t decode(float* out, std::size_t frames) override
    {
        // FluidSynth renders in blocks; ask it in pieces it takes.
        std::size_t done = 0;
        while (done < frames) {
            const int piece = static_cast<int>(std::min<std::size_t>(frames - done, 4096));
            float* at = out + done * 2;
            if (fluid_synth_write_float(synthesizer_.synth.get(), piece, at, 0, 2, at, 1, 2) != FLUID_OK)
                return done;
            done += static_cast<std::size_t>(piece);
        }
        return done;
    }

private:
    Synthesizer synthesizer_;
    QString title_;
};

}  // namespace

std::unique_ptr<Decoder> openMidiDecoder(const QString& path, MidiFile midi, const QString& soundFont, int rate)
{
    if (soundFont.isEmpty())
        throw DeviceError(messages::noSoundFont(path));
    silenceFluidSynthLog();

    Synthesizer synthesizer;
    synthesizer.settings.reset(new_fluid_settings());
    fluid_settings_t* settings = synthesizer.settings.get();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setnum(settings, "synth.gain", kGain);
    // Only the samples of the instruments the file selects are loaded, when
    // it selects them; the render thread runs ahead of the server, so a
    // late load is never heard as a gap.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    synthesizer.synth.reset(new_fluid_synth(settings));
    if (synthesizer.synth)
        synthesizer.player.reset(new_fluid_player(synthesizer.synth.get()));
    if (!synthesizer.player)
        throw DeviceError(messages::outputFailed(path, QStringLiteral("MIDI sentezleyici başlatılamadı")));
    if (fluid_synth_sfload(synthesizer.synth.get(), QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED)
        throw DeviceError(messages::damaged(soundFont, QStringLiteral("SoundFont okunamadı")));
    fluid_player_t* player = synthesizer.player.get();
    if (fluid_player_add_mem(player, midi.smf.constData(), static_cast<size_t>(midi.smf.size())) != FLUID_OK ||
        fluid_player_play(player) != FLUID_OK)
        throw DeviceError(messages::damaged(path, QStringLiteral("MIDI verisi çalınamıyor")));

    // Rounded up, so the length in milliseconds taken back from the frames
    // is the tempo map's length.
    const std::int64_t frames = (static_cast<std::int64_t>(midi.length.count()) * rate + 999) / 1000;
    return std::make_unique<MidiDecoder>(std::move(synthesizer), rate, frames, std::move(midi.title));
}

}  // namespace audio
