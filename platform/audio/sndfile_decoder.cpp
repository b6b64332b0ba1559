#include "platform/audio/sndfile_decoder.h"

#include "platform/audio/device_messages.h"

#include <QByteArray>
#include <QFile>
#include <sndfile.h>

namespace audio {
namespace {

class SndfileDecoder : public Decoder {
public:
    SndfileDecoder(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
    ~SndfileDecoder() override { sf_close(file_); }

    AudioFormat format() const override { return {info_.samplerate, info_.channels}; }
    std::int64_t totalFrames() const override { return info_.frames; }
    std::size_t read(float* out, std::size_t frames) override
    {
        const sf_count_t wanted = std::min<sf_count_t>(static_cast<sf_count_t>(frames), info_.frames - delivered_);
        if (wanted <= 0)
            return 0;
        sf_count_t got = sf_readf_float(file_, out, wanted);
        if (got < wanted) {
            // A short read part-way: the rest of the promised frames is silence,
            // so the position still reaches the length.
            std::fill(out + got * info_.channels, out + wanted * info_.channels, 0.0f);
            got = wanted;
        }
        delivered_ += got;
        return static_cast<std::size_t>(got);
    }

private:
    SNDFILE* file_;
    SF_INFO info_;
    sf_count_t delivered_ = 0;
};

}  // namespace

bool looksLikeSndfile(const QByteArray& head)
{
    if (head.startsWith("RIFF") || head.startsWith("RIFX") || head.startsWith("RF64"))
        return head.mid(8, 4) == "WAVE";
    if (head.startsWith("FORM"))
        return head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC";
    return head.startsWith("fLaC") || head.startsWith("OggS") || head.startsWith(".snd") ||
           head.startsWith("caff") || head.startsWith("riff");
}

std::unique_ptr<Decoder> openSndfileDecoder(const QString& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        throw DeviceError(messages::damaged(path, QString::fromUtf8(sf_strerror(nullptr))));
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0) {
        sf_close(file);
        throw DeviceError(messages::damaged(path, QStringLiteral("içinde ses yok")));
    }
    return std::make_unique<SndfileDecoder>(file, info);
}

}  // namespace audio
