#include "platform/audio/mpg123_decoder.h"

#include "platform/audio/device_messages.h"

#include <QFile>
#include <mpg123.h>

namespace audio {
namespace {

// The length in bytes of the MPEG audio frame whose header starts at p, or 0
// when p holds no valid header.
int mpegFrameLength(const unsigned char* p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static const int kBitrates[2][3][15] = {
        // MPEG 1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG 2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][3 - layer][bitrateIndex] * 1000;
    if (layer == 3)
        return (12 * bitrate / rate + padding) * 4;
    if (layer == 1 && !mpeg1)
        return 72 * bitrate / rate + padding;
    return 144 * bitrate / rate + padding;
}

class Mpg123Decoder : public ExactLengthDecoder {
public:
    Mpg123Decoder(mpg123_handle* handle, AudioFormat format, std::int64_t frames)
        : ExactLengthDecoder(format, frames), handle_(handle)
    {
    }
    ~Mpg123Decoder() override
    {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }

protected:
    std::size_t decode(float* out, std::size_t frames) override
    {
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(format().channels);
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        const std::size_t wantedBytes = frames * frameBytes;
        std::size_t filled = 0;
        while (filled < wantedBytes && !ended_) {
            size_t done = 0;
            const int result = mpg123_read(handle_, bytes + filled, wantedBytes - filled, &done);
            filled += done;
            if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT && done == 0))
                ended_ = true;  // the end, or damage part-way: what was decoded is played
        }
        return filled / frameBytes;
    }

private:
    mpg123_handle* handle_;
    bool ended_ = false;
};

}  // namespace

bool looksLikeMp3(const QByteArray& head)
{
    if (head.startsWith("ID3"))
        return true;
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
    const qsizetype size = head.size();
    for (qsizetype at = 0; at + 4 <= size && at < 4096; ++at) {
        const int length = mpegFrameLength(p + at);
        if (length > 0 && at + length + 4 <= size && mpegFrameLength(p + at + length) > 0)
            return true;
    }
    return false;
}

std::unique_ptr<Decoder> openMpg123Decoder(const QString& path)
{
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        throw DeviceError(messages::damaged(path, QString::fromUtf8(mpg123_plain_strerror(error))));
    auto fail = [&](const QString& cause) {
        mpg123_close(handle);
        mpg123_delete(handle);
        throw DeviceError(messages::damaged(path, cause));
    };
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // Every rate must be registered, or files at 22.05 kHz fail.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    if (mpg123_open(handle, QFile::encodeName(path).constData()) != MPG123_OK)
        fail(QString::fromUtf8(mpg123_strerror(handle)));
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK)
        fail(QStringLiteral("MP3 çerçevesi bulunamadı"));
    if (mpg123_scan(handle) != MPG123_OK)
        fail(QString::fromUtf8(mpg123_strerror(handle)));
    const off_t frames = mpg123_length(handle);
    if (frames <= 0)
        fail(QStringLiteral("içinde ses yok"));
    return std::make_unique<Mpg123Decoder>(handle, AudioFormat{static_cast<int>(rate), channels},
                                           static_cast<std::int64_t>(frames));
}

}  // namespace audio
