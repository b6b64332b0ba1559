/*
 * Decodes audio files through libsndfile. openSndfileDecoder opens the file and checks what its
 * header claims before a decoder is built on it; the base class gets the format and length, and
 * calls back to seek and to read floats. The handle closes itself, also when a check throws.
 */
#include "platform/audio/sndfile_decoder.h"

#include "platform/audio/device_messages.h"
#include "platform/text/file_names.h"

#include <QByteArray>
#include <QFile>
#include <sndfile.h>

#include <algorithm>
#include <memory>

namespace audio {
namespace {

struct FileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using File = std::unique_ptr<SNDFILE, FileCloser>;

class SndfileDecoder : public ExactLengthDecoder {
public:
    SndfileDecoder(File file, const SF_INFO& info)
        : ExactLengthDecoder({info.samplerate, info.channels}, info.frames),
          file_(std::move(file))
    {
    }

protected:
    bool seekExactly(std::int64_t frame) override
    {
        // sf_seek gives the new position, or -1 on failure, so only landing on the very frame
        // counts as success.
        return sf_seek(file_.get(), static_cast<sf_count_t>(frame), SEEK_SET) == frame;
    }
    std::size_t decode(float* out, std::size_t frames) override
    {
        const sf_count_t got = sf_readf_float(file_.get(), out, static_cast<sf_count_t>(frames));
        // Held at 0 before the cast: a negative count would turn into a huge unsigned one.
        return static_cast<std::size_t>(std::max<sf_count_t>(0, got));
    }

private:
    File file_;
};

}  // namespace

bool looksLikeSndfile(const QByteArray& head)
{
    // RIFF holds other things than sound, so the form type at bytes 8 to 11 decides; a head
    // shorter than 12 bytes does not match.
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
    File file(sf_open(diskName(path).constData(), SFM_READ, &info));
    // With no handle to ask, sf_strerror(nullptr) tells why the last open failed.
    if (!file)
        throw DeviceError(messages::damaged(path, QString::fromUtf8(sf_strerror(nullptr))));
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0)
        throw DeviceError(messages::damaged(path, QStringLiteral("içinde ses yok")));
    if (!plausibleFormat({info.samplerate, info.channels}))
        throw DeviceError(messages::damaged(path, QStringLiteral("desteklenmeyen ses biçimi")));
    if (!plausibleLength(info.frames, info.samplerate))
        throw DeviceError(messages::damaged(path, QStringLiteral("uzunluğu okunamıyor")));
    return std::make_unique<SndfileDecoder>(std::move(file), info);
}

}  // namespace audio
