#include "platform/audio/sndfile_decoder.h"

#include "platform/audio/device_messages.h"

#include <QByteArray>
#include <QFile>
#include <sndfile.h>

#include <algorithm>

namespace audio {
namespace {

class SndfileDecoder : public ExactLengthDecoder {
public:
    SndfileDecoder(SNDFILE* file, const SF_INFO& info)
        : ExactLengthDecoder({info.samplerate, info.channels}, info.frames), file_(file)
    {
    }
    ~SndfileDecoder() override { sf_close(file_); }

protected:
    std::size_t decode(float* out, std::size_t frames) override
    {
        return static_cast<std::size_t>(std::max<sf_count_t>(0, sf_readf_float(file_, out, static_cast<sf_count_t>(frames))));
    }

private:
    SNDFILE* file_;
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
    if (!plausibleLength(info.frames, info.samplerate)) {
        sf_close(file);
        throw DeviceError(messages::damaged(path, QStringLiteral("uzunluğu okunamıyor")));
    }
    return std::make_unique<SndfileDecoder>(file, info);
}

}  // namespace audio
