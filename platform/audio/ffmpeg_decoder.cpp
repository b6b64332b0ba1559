#include "platform/audio/ffmpeg_decoder.h"

#include "platform/audio/device_messages.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace audio {
namespace {

// The containers FFmpeg may read: audio ones, and the common video ones,
// whose audio stream plays. No playlist, image or network format: a file
// must not make FFmpeg open anything else.
constexpr const char* kContainers =
    "aac,ac3,aiff,amr,ape,asf,au,avi,caf,dsf,dts,eac3,flac,flv,matroska,mov,mp3,mpc,mpc8,mpeg,mpegts,ogg,"
    "tak,tta,w64,wav,wv";

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerCloser {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Resampler = std::unique_ptr<SwrContext, ResamplerCloser>;
using Packet = std::unique_ptr<AVPacket, PacketCloser>;
using Frame = std::unique_ptr<AVFrame, FrameCloser>;

QString errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

// A tag from the container's metadata, else from the stream's (Ogg keeps
// its comments there).
QString tag(const AVFormatContext* format, const AVStream* stream, const char* key)
{
    for (const AVDictionary* metadata : {format->metadata, stream->metadata}) {
        if (const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0)) {
            const QString text = QString::fromUtf8(entry->value).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

// The stream's length in frames at its own rate: the container's figure
// for the stream, else for the whole file; 0 when neither knows.
std::int64_t lengthFrames(const AVFormatContext* format, const AVStream* stream, int rate)
{
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate});
    return 0;
}

class FfmpegDecoder : public ExactLengthDecoder {
public:
    FfmpegDecoder(Format format, Codec codec, Resampler resampler, int stream, AudioFormat audio, std::int64_t frames,
                  TrackTags tags)
        : ExactLengthDecoder(audio, frames),
          format_(std::move(format)),
          codec_(std::move(codec)),
          resampler_(std::move(resampler)),
          stream_(stream),
          channels_(static_cast<std::size_t>(audio.channels)),
          tags_(std::move(tags))
    {
    }

    TrackTags tags() const override { return tags_; }

protected:
    std::size_t decode(float* out, std::size_t frames) override
    {
        std::size_t done = 0;
        while (done < frames) {
            if (pendingAt_ < pending_.size()) {
                const std::size_t take = std::min(frames - done, (pending_.size() - pendingAt_) / channels_);
                std::memcpy(out + done * channels_, pending_.data() + pendingAt_, take * channels_ * sizeof(float));
                pendingAt_ += take * channels_;
                done += take;
                continue;
            }
            if (!decodeFrame())
                break;
        }
        return done;
    }

private:
    // Decodes the next frame into pending_; false at the end, or where the
    // file is damaged beyond what the decoder skips.
    bool decodeFrame()
    {
        for (;;) {
            const int received = avcodec_receive_frame(codec_.get(), frame_.get());
            if (received == 0)
                return convert();
            if (received != AVERROR(EAGAIN))
                return false;  // the end, once the decoder has been drained
            if (!sendPacket())
                return false;
        }
    }

    // Hands the decoder the stream's next packet, or the end.
    bool sendPacket()
    {
        if (drained_)
            return false;
        for (;;) {
            const int read = av_read_frame(format_.get(), packet_.get());
            if (read < 0) {
                drained_ = true;
                return avcodec_send_packet(codec_.get(), nullptr) == 0;
            }
            const bool ours = packet_->stream_index == stream_;
            // A packet the decoder refuses is damage it steps over.
            if (ours)
                avcodec_send_packet(codec_.get(), packet_.get());
            av_packet_unref(packet_.get());
            if (ours)
                return true;
        }
    }

    // The decoded frame as interleaved floats in pending_.
    bool convert()
    {
        const int samples = frame_->nb_samples;
        pending_.resize(static_cast<std::size_t>(std::max(samples, 0)) * channels_);
        auto* target = reinterpret_cast<std::uint8_t*>(pending_.data());
        const int converted = swr_convert(resampler_.get(), &target, samples,
                                          const_cast<const std::uint8_t**>(frame_->extended_data), samples);
        av_frame_unref(frame_.get());
        if (converted < 0)
            return false;
        pending_.resize(static_cast<std::size_t>(converted) * channels_);
        pendingAt_ = 0;
        return true;
    }

    Format format_;
    Codec codec_;
    Resampler resampler_;
    int stream_;
    std::size_t channels_;
    TrackTags tags_;
    Packet packet_{av_packet_alloc()};
    Frame frame_{av_frame_alloc()};
    std::vector<float> pending_;
    std::size_t pendingAt_ = 0;
    bool drained_ = false;
};

class FfmpegDecoders : public DecoderOpener {
public:
    FfmpegDecoders() { av_log_set_level(AV_LOG_QUIET); }

    std::unique_ptr<Decoder> open(const QString& path) override
    {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "format_whitelist", kContainers, 0);
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        AVFormatContext* opened = nullptr;
        const QByteArray url = "file:" + QFile::encodeName(path);
        const int openResult = avformat_open_input(&opened, url.constData(), nullptr, &options);
        av_dict_free(&options);
        if (openResult < 0)
            throw DeviceError(messages::unknownKind(path));
        Format format(opened);
        if (avformat_find_stream_info(format.get(), nullptr) < 0)
            throw DeviceError(messages::damaged(path, QStringLiteral("akışları okunamıyor")));

        const AVCodec* decoder = nullptr;
        const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            throw DeviceError(messages::unknownKind(path));
        // Only the audio stream is read; the others are skipped unread.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        const AVStream* audio = format->streams[stream];

        Codec codec(avcodec_alloc_context3(decoder));
        if (!codec || avcodec_parameters_to_context(codec.get(), audio->codecpar) < 0)
            throw DeviceError(messages::damaged(path, QStringLiteral("ses akışı okunamıyor")));
        if (const int result = avcodec_open2(codec.get(), decoder, nullptr); result < 0)
            throw DeviceError(messages::damaged(path, errorText(result)));
        const int rate = codec->sample_rate;
        const int channels = codec->ch_layout.nb_channels;
        if (rate <= 0 || channels <= 0)
            throw DeviceError(messages::damaged(path, QStringLiteral("içinde ses yok")));
        const std::int64_t frames = lengthFrames(format.get(), audio, rate);
        if (!plausibleLength(frames, rate))
            throw DeviceError(messages::damaged(path, QStringLiteral("uzunluğu okunamıyor")));

        AVChannelLayout layout{};
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&layout, channels);
        else
            av_channel_layout_copy(&layout, &codec->ch_layout);
        SwrContext* made = nullptr;
        const int setUp = swr_alloc_set_opts2(&made, &layout, AV_SAMPLE_FMT_FLT, rate, &layout, codec->sample_fmt,
                                              rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        Resampler resampler(made);
        if (setUp < 0 || swr_init(resampler.get()) < 0)
            throw DeviceError(messages::damaged(path, QStringLiteral("desteklenmeyen ses biçimi")));

        TrackTags tags{tag(format.get(), audio, "title"), tag(format.get(), audio, "artist"),
                       tag(format.get(), audio, "album")};
        return std::make_unique<FfmpegDecoder>(std::move(format), std::move(codec), std::move(resampler), stream,
                                               AudioFormat{rate, channels}, frames, std::move(tags));
    }
};

}  // namespace

std::unique_ptr<DecoderOpener> createFfmpegDecoders()
{
    return std::make_unique<FfmpegDecoders>();
}

}  // namespace audio
