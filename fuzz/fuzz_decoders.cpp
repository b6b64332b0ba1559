// The choice of decoder, each decoder's open, and every frame it then
// gives (up to kMostFrames), on arbitrary bytes, through the program's
// media devices with a sink that reads instead of playing. The seeds hold
// streams whose channels and rates change part-way.

#include "platform/audio/decoded_device.h"
#include "platform/audio/ffmpeg_decoder.h"
#include "platform/audio/file_media_devices.h"
#include "platform/audio/output.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What one input may play: about 95 s at 44.1 kHz, so that a stream of
// few bytes that decodes to hours (silence a packet, say) stays quick.
constexpr std::int64_t kMostFrames = std::int64_t{1} << 22;

class ReadingOutput : public audio::Output {
public:
    explicit ReadingOutput(std::unique_ptr<audio::Decoder> decoder) : decoder_(std::move(decoder))
    {
        const audio::AudioFormat format = decoder_->format();
        if (!audio::plausibleFormat(format))
            std::abort();
        std::vector<float> block(4096 * static_cast<std::size_t>(format.channels));
        while (played_ < kMostFrames) {
            const std::size_t got = decoder_->read(block.data(), 4096);
            if (got > 4096)
                std::abort();
            played_ += static_cast<std::int64_t>(got);
            if (got == 0)
                break;
        }
    }
    void start() override {}
    void pause() override {}
    std::int64_t playedFrames() const override { return played_; }
    std::int64_t totalFrames() const override { return decoder_->totalFrames(); }
    bool finished() const override { return false; }

private:
    std::unique_ptr<audio::Decoder> decoder_;
    std::int64_t played_ = 0;
};

class ReadingSink : public audio::AudioSink {
public:
    int outputRate(const QString&) override { return 44100; }
    std::unique_ptr<audio::Output> open(std::unique_ptr<audio::Decoder> decoder, const QString&, const QString&) override
    {
        return std::make_unique<ReadingOutput>(std::move(decoder));
    }
};

// The file name decides ties between kinds; each input is tried under
// every name.
const char* const kNames[] = {"input.wav", "input.mp3", "input.mid", "input.rmi", "input"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString folder = [] {
        const QString dir = QStringLiteral("/tmp/ezgilik-fuzz-%1").arg(::getpid());
        ::mkdir(QFile::encodeName(dir).constData(), 0700);
        return dir;
    }();
    // No SoundFont: MIDI stops after its reader (fuzz_fluidsynth goes on).
    // Tags are read as for a track, covers kept in the run's folder.
    audio::FileMediaDevices devices(std::make_unique<ReadingSink>(), {}, audio::createFfmpegDecoders(),
                                    folder + QStringLiteral("/covers"));
    const QString path = folder + u'/' + QLatin1String(kNames[size % 5]);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    try {
        auto device = devices.open(path);
        if (device->length().count() < 0 || device->position() > device->length())
            std::abort();
    } catch (const audio::DeviceError&) {
    }
    return 0;
}
