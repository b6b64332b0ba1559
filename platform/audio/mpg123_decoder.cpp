#include "platform/audio/mpg123_decoder.h"

#include "platform/audio/device_messages.h"
#include "platform/text/file_names.h"

#include <QFile>
#include <mpg123.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace audio {
namespace {

// Files up to this size without a length header are scanned as they open:
// a few hundredths of a second.
constexpr qint64 kScanAtOnceBytes = 8 << 20;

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

qint64 fileSize(const QString& path)
{
    struct stat info {};
    return ::stat(diskName(path).constData(), &info) == 0 ? info.st_size : 0;
}

// Whether the first MPEG frame (after an ID3v2 tag) carries a Xing, Info
// or VBRI header, which gives the file's exact frame count: then the length
// needs no scan.
bool hasLengthHeader(const QString& path)
{
    QFile file;
    std::FILE* stream = std::fopen(diskName(path).constData(), "rbe");
    if (!stream || !file.open(stream, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (stream)
            std::fclose(stream);
        return false;
    }
    QByteArray head = file.read(10);
    qint64 at = 0;
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
        at = 10 + ((qint64(h[6] & 0x7F) << 21) | (qint64(h[7] & 0x7F) << 14) | (qint64(h[8] & 0x7F) << 7) | (h[9] & 0x7F));
        if (h[5] & 0x10)
            at += 10;  // footer
    }
    if (!file.seek(at))
        return false;
    head = file.read(4096);
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
    for (qsizetype i = 0; i + 4 <= head.size() && i < 1024; ++i) {
        if (mpegFrameLength(p + i) == 0)
            continue;
        const bool mpeg1 = ((p[i + 1] >> 3) & 3) == 3;
        const bool mono = (p[i + 3] >> 6) == 3;
        const qsizetype sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        const QByteArray xing = head.mid(i + 4 + sideInfo, 4);
        return xing == "Xing" || xing == "Info" || head.mid(i + 36, 4) == "VBRI";
    }
    return false;
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A handle set up as every reader of the program's MP3 files needs it: the
// encoder's delay and padding removed, float output at any rate.
Handle newHandle()
{
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle)
        return handle;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // Every rate must be registered, or files at 22.05 kHz fail.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    return handle;
}

// Counts the frames of a file without a length header on a thread of its
// own, through a reader that gives up as soon as the decoder goes.
class LengthScan {
public:
    LengthScan(const QString& path, std::function<void(std::int64_t)> found)
        : path_(diskName(path)), found_(std::move(found)), thread_([this] { run(); })
    {
    }
    ~LengthScan()
    {
        cancelled_ = true;
        thread_.join();
    }

private:
    void run()
    {
        const int fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        Handle handle = newHandle();
        Source source{fd, &cancelled_};
        if (handle &&
            mpg123_replace_reader_handle(handle.get(), &LengthScan::readSome, &LengthScan::seekTo, nullptr) ==
                MPG123_OK &&
            mpg123_open_handle(handle.get(), &source) == MPG123_OK && mpg123_scan(handle.get()) == MPG123_OK &&
            !cancelled_) {
            const off_t frames = mpg123_length(handle.get());
            if (frames > 0)
                found_(frames);
        }
        handle.reset();
        ::close(fd);
    }

    struct Source {
        int fd;
        const std::atomic<bool>* cancelled;
    };
    static ssize_t readSome(void* data, void* buffer, size_t bytes)
    {
        auto* source = static_cast<Source*>(data);
        if (*source->cancelled)
            return -1;
        return ::read(source->fd, buffer, bytes);
    }
    static off_t seekTo(void* data, off_t offset, int whence)
    {
        return ::lseek(static_cast<Source*>(data)->fd, offset, whence);
    }

    QByteArray path_;
    std::function<void(std::int64_t)> found_;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

class Mpg123Decoder : public ExactLengthDecoder {
public:
    Mpg123Decoder(Handle handle, AudioFormat format, std::int64_t frames)
        : ExactLengthDecoder(format, frames), handle_(std::move(handle))
    {
    }


    // Corrects the estimated length once the scan has counted the frames.
    void scanForLength(const QString& path)
    {
        scan_ = std::make_unique<LengthScan>(path, [this](std::int64_t frames) { correctTotalFrames(frames); });
    }

protected:
    bool seekExactly(std::int64_t frame) override
    {
        return mpg123_seek(handle_.get(), static_cast<off_t>(frame), SEEK_SET) == static_cast<off_t>(frame);
    }
    std::size_t decode(float* out, std::size_t frames) override
    {
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(format().channels);
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        const std::size_t wantedBytes = frames * frameBytes;
        std::size_t filled = 0;
        while (filled < wantedBytes && !ended_) {
            size_t done = 0;
            const int result = mpg123_read(handle_.get(), bytes + filled, wantedBytes - filled, &done);
            filled += done;
            if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT && done == 0))
                ended_ = true;  // the end, or damage part-way: what was decoded is played
        }
        return filled / frameBytes;
    }

private:
    Handle handle_;
    bool ended_ = false;
    // Last: stopped before the rest goes.
    std::unique_ptr<LengthScan> scan_;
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
    Handle handle = newHandle();
    if (!handle)
        throw DeviceError(messages::damaged(path, QStringLiteral("MP3 çözücü başlatılamadı")));
    auto fail = [&](const QString& cause) { throw DeviceError(messages::damaged(path, cause)); };
    if (mpg123_open(handle.get(), diskName(path).constData()) != MPG123_OK)
        fail(QString::fromUtf8(mpg123_strerror(handle.get())));
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK)
        fail(QStringLiteral("MP3 çerçevesi bulunamadı"));
    // The track keeps the format it starts with: frames that change their
    // rate or channels part-way are converted to it by the decoder.
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
    // A header gives the exact length at once, and a small file is counted
    // in a moment; a large one without a header plays on the estimate while
    // its frames are counted in the background.
    const bool header = hasLengthHeader(path);
    const bool scanNow = !header && fileSize(path) <= kScanAtOnceBytes;
    if (scanNow && mpg123_scan(handle.get()) != MPG123_OK)
        fail(QString::fromUtf8(mpg123_strerror(handle.get())));
    const off_t frames = mpg123_length(handle.get());
    if (frames <= 0)
        fail(QStringLiteral("içinde ses yok"));
    if (!plausibleLength(frames, static_cast<int>(rate)))
        fail(QStringLiteral("uzunluğu okunamıyor"));
    auto decoder = std::make_unique<Mpg123Decoder>(std::move(handle), AudioFormat{static_cast<int>(rate), channels},
                                                   static_cast<std::int64_t>(frames));
    if (!header && !scanNow)
        decoder->scanForLength(path);
    return decoder;
}

}  // namespace audio
