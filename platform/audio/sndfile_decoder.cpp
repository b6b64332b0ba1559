#include "platform/audio/sndfile_decoder.h"

#include "platform/audio/device_messages.h"
#include "platform/text/file_names.h"
#include "platform/text/legacy_text.h"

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

// A text field of the file's tags: Vorbis comments (FLAC, Ogg), a WAV's
// INFO list (INAM, IART, IPRD), AIFF's name chunks.
QString tagField(SNDFILE* file, int field)
{
    const char* text = sf_get_string(file, field);
    return text ? legacyTagText(text) : QString();
}

class SndfileDecoder : public ExactLengthDecoder {
public:
    SndfileDecoder(File file, const SF_INFO& info)
        : ExactLengthDecoder({info.samplerate, info.channels}, info.frames),
          file_(std::move(file)),
          tags_{tagField(file_.get(), SF_STR_TITLE), tagField(file_.get(), SF_STR_ARTIST),
                tagField(file_.get(), SF_STR_ALBUM)}
    {
    }

    TrackTags tags() const override { return tags_; }

protected:
    std::size_t decode(float* out, std::size_t frames) override
    {
        const sf_count_t got = sf_readf_float(file_.get(), out, static_cast<sf_count_t>(frames));
        return static_cast<std::size_t>(std::max<sf_count_t>(0, got));
    }

private:
    File file_;
    TrackTags tags_;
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
    File file(sf_open(diskName(path).constData(), SFM_READ, &info));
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
