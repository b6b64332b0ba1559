#include "platform/audio/ffmpeg_decoder.h"

#include "platform/audio/device_messages.h"
#include "platform/text/file_names.h"

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <cstring>
#include <vector>

namespace audio {
namespace {

// The containers FFmpeg may read: audio ones, and the common video ones,
// whose audio stream plays. No playlist, image or network format: a file
// must not make FFmpeg open anything else.
// More than a codec's padding: a stream that goes on this far past its
// container's length figure proves the figure wrong.
constexpr std::chrono::milliseconds kOverrun{250};

constexpr std::size_t kMaxAllocationBytes = std::size_t{256} << 20;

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

// Unreferences a decoded frame at the end of a scope.
struct FrameGuard {
    AVFrame* frame;
    ~FrameGuard() { av_frame_unref(frame); }
};

// The most samples one decoded frame may hold, and the most floats one
// converted frame may take (64 MB): a frame that claims more is damage.
constexpr int kMaxFrameSamples = 1 << 20;
constexpr std::size_t kMaxConvertedFloats = std::size_t{1} << 24;

// An owned channel layout: the one given, or the usual one for its channel
// count where the given one names no order.
class ChannelLayout {
public:
    explicit ChannelLayout(const AVChannelLayout& given)
    {
        if (given.order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(&given))
            av_channel_layout_default(&layout_, given.nb_channels);
        else
            av_channel_layout_copy(&layout_, &given);
    }
    ~ChannelLayout() { av_channel_layout_uninit(&layout_); }
    ChannelLayout(ChannelLayout&& other) noexcept : layout_(other.layout_) { other.layout_ = AVChannelLayout{}; }
    ChannelLayout& operator=(ChannelLayout&& other) noexcept
    {
        std::swap(layout_, other.layout_);
        return *this;
    }
    ChannelLayout(const ChannelLayout&) = delete;
    ChannelLayout& operator=(const ChannelLayout&) = delete;

    const AVChannelLayout* get() const { return &layout_; }
    bool operator==(const ChannelLayout& other) const { return av_channel_layout_compare(&layout_, &other.layout_) == 0; }

private:
    AVChannelLayout layout_{};
};

// Channels, rate and sample format of a stream's audio at some frame.
struct StreamParameters {
    ChannelLayout layout;
    int rate = 0;
    int sampleFormat = AV_SAMPLE_FMT_NONE;

    static StreamParameters of(const AVFrame& frame)
    {
        return {ChannelLayout(frame.ch_layout), frame.sample_rate, frame.format};
    }
    static StreamParameters of(const AVCodecContext& codec)
    {
        return {ChannelLayout(codec.ch_layout), codec.sample_rate, codec.sample_fmt};
    }
    AudioFormat audio() const { return {rate, get()->nb_channels}; }
    const AVChannelLayout* get() const { return layout.get(); }
    bool operator==(const StreamParameters& other) const
    {
        return rate == other.rate && sampleFormat == other.sampleFormat && layout == other.layout;
    }
};

// A resampler from `input` to interleaved floats of `output`'s layout and
// rate; none when FFmpeg cannot convert between the two.
Resampler newResampler(const StreamParameters& input, const StreamParameters& output)
{
    if (!plausibleFormat(input.audio()))
        return nullptr;
    SwrContext* made = nullptr;
    // FFmpeg 5.1 takes the layouts as non-const; it only reads them.
    const int setUp = swr_alloc_set_opts2(&made, const_cast<AVChannelLayout*>(output.get()), AV_SAMPLE_FMT_FLT,
                                          output.rate, const_cast<AVChannelLayout*>(input.get()),
                                          static_cast<AVSampleFormat>(input.sampleFormat), input.rate, 0, nullptr);
    Resampler resampler(made);
    if (setUp < 0 || !resampler || swr_init(resampler.get()) < 0)
        return nullptr;
    return resampler;
}

// FFmpeg's error as the cause in a message, in the program's language.
QString errorText(int error)
{
    switch (error) {
    case AVERROR(ENOMEM):
        return QStringLiteral("okumak için fazla bellek istiyor");
    case AVERROR_EOF:
        return QStringLiteral("dosya erken bitiyor");
    case AVERROR(EIO):
        return QStringLiteral("okuma hatası");
    case AVERROR_PATCHWELCOME:
    case AVERROR_DECODER_NOT_FOUND:
        return QStringLiteral("desteklenmeyen ses biçimi");
    default:
        return QStringLiteral("okunamıyor");
    }
}

// True when a file's first bytes are of a container FFmpeg may read: a
// file that then fails to open is a damaged one of a known kind.
bool knownContainer(const QString& path)
{
    const QByteArray name = diskName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray head(1 << 16, '\0');
    const ssize_t read = ::read(fd, head.data(), static_cast<std::size_t>(head.size()));
    ::close(fd);
    const int size = static_cast<int>(std::max<ssize_t>(read, 0));
    head.resize(size);
    head.append(QByteArray(AVPROBE_PADDING_SIZE, '\0'));
    AVProbeData probe{name.constData(), reinterpret_cast<unsigned char*>(head.data()), size, nullptr};
    // As sure as FFmpeg must be to open a file by its content.
    int score = AVPROBE_SCORE_RETRY;
    const AVInputFormat* format = av_probe_input_format2(&probe, 1, &score);
    return format && av_match_list(format->name, kContainers, ',') > 0;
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

// The stream's length in frames at its own rate, as the container gives
// it: the figure for the stream, else for the whole file; 0 when neither
// knows. `exact` is false for a figure FFmpeg guessed from the bitrate (a
// raw AAC or AC-3 stream has none of its own), which may be off by
// seconds either way.
struct ContainerLength {
    std::int64_t frames = 0;
    bool exact = false;
};

ContainerLength lengthFrames(const AVFormatContext* format, const AVStream* stream, int rate)
{
    const bool exact = format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return {av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate}), exact};
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return {av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate}), exact};
    return {};
}

// The container and the decoder of its audio stream, open.
struct Opened {
    Format format;
    Codec codec;
    int stream = -1;
};

// Opens the file's best audio stream; `interrupt` ends reads early (a
// background count that is no longer wanted). Throws DeviceError.
Opened openAudio(const QString& path, const AVIOInterruptCB* interrupt = nullptr)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kContainers, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        throw DeviceError(messages::damaged(path, QStringLiteral("bellek yetmedi")));
    if (interrupt)
        opened->interrupt_callback = *interrupt;
    const QByteArray url = "file:" + diskName(path);
    const int openResult = avformat_open_input(&opened, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (openResult < 0) {
        if (knownContainer(path))
            throw DeviceError(messages::damaged(path, errorText(openResult)));
        throw DeviceError(messages::unknownKind(path));
    }
    Opened result{Format(opened), nullptr, -1};
    AVFormatContext* format = result.format.get();
    if (const int error = avformat_find_stream_info(format, nullptr); error < 0)
        throw DeviceError(messages::damaged(path, error == AVERROR(ENOMEM) ? errorText(error)
                                                                            : QStringLiteral("akışları okunamıyor")));

    const AVCodec* decoder = nullptr;
    result.stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (result.stream < 0 || !decoder)
        throw DeviceError(messages::unknownKind(path));
    // Only the audio stream is read; the others are skipped unread.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = static_cast<int>(i) == result.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    result.codec.reset(avcodec_alloc_context3(decoder));
    if (!result.codec || avcodec_parameters_to_context(result.codec.get(), format->streams[result.stream]->codecpar) < 0)
        throw DeviceError(messages::damaged(path, QStringLiteral("ses akışı okunamıyor")));
    if (const int error = avcodec_open2(result.codec.get(), decoder, nullptr); error < 0)
        throw DeviceError(messages::damaged(path, errorText(error)));
    return result;
}

// Reads the stream's next packet into the decoder, or its end; false once
// the end has been sent.
bool sendPacket(Opened& opened, AVPacket* packet, bool& drained)
{
    if (drained)
        return false;
    for (;;) {
        if (av_read_frame(opened.format.get(), packet) < 0) {
            drained = true;
            return avcodec_send_packet(opened.codec.get(), nullptr) == 0;
        }
        const bool ours = packet->stream_index == opened.stream;
        // A packet the decoder refuses is damage it steps over.
        if (ours)
            avcodec_send_packet(opened.codec.get(), packet);
        av_packet_unref(packet);
        if (ours)
            return true;
    }
}

// Decodes the next frame; false at the end, or where the file is damaged
// beyond what the decoder skips.
bool receiveFrame(Opened& opened, AVPacket* packet, AVFrame* frame, bool& drained)
{
    for (;;) {
        const int received = avcodec_receive_frame(opened.codec.get(), frame);
        if (received == 0)
            return true;
        if (received != AVERROR(EAGAIN))
            return false;  // the end, once the decoder has been drained
        if (!sendPacket(opened, packet, drained))
            return false;
    }
}

// Counts the frames of a stream whose container does not say how many it
// holds, by decoding it on a thread of its own; reports the count unless
// cancelled first (the destructor cancels, and waits).
class FrameCount {
public:
    // Counts in frames at `rate`, the track's, whatever rate each frame
    // has.
    FrameCount(const QString& path, int rate, std::function<void(std::int64_t)> found)
        : path_(path), rate_(rate), found_(std::move(found)), thread_([this] { run(); })
    {
    }
    ~FrameCount()
    {
        cancelled_ = true;
        thread_.join();
    }

private:
    void run()
    {
        const AVIOInterruptCB interrupt{[](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; },
                                        &cancelled_};
        try {
            Opened opened = openAudio(path_, &interrupt);
            Packet packet(av_packet_alloc());
            Frame frame(av_frame_alloc());
            bool drained = false;
            std::int64_t frames = 0;
            while (!cancelled_ && receiveFrame(opened, packet.get(), frame.get(), drained)) {
                if (frame->sample_rate > 0)
                    frames += av_rescale(frame->nb_samples, rate_, frame->sample_rate);
                av_frame_unref(frame.get());
            }
            if (!cancelled_ && frames > 0)
                found_(frames);
        } catch (const DeviceError&) {
        }
    }

    QString path_;
    int rate_;
    std::function<void(std::int64_t)> found_;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

// The length is the container's figure, exact where the container knows it
// (an MP4's edit list drops the encoder's padding at the end). Not every
// container gets it right, so the stream has the last word: the track ends
// where the stream does (its length becomes what was decoded), and a stream
// that goes on more than kOverrun past the figure plays on, its length
// growing with it. A length the container does not give at all is counted
// in the background; meanwhile the track counts as the longest the player
// takes. A guessed one is counted too, and shown meanwhile, but the
// stream plays to its end whatever the guess.
class FfmpegDecoder : public Decoder {
public:
    // `output` is the track's format; `input` the stream's as it starts,
    // with `resampler` between the two.
    FfmpegDecoder(const QString& path, Opened opened, StreamParameters input, StreamParameters output,
                  Resampler resampler, ContainerLength length, TrackTags tags)
        : format_(output.audio()),
          total_(length.frames > 0 ? length.frames : longest(format_.rate)),
          runsOn_(length.frames > 0 && !length.exact),
          opened_(std::move(opened)),
          input_(std::move(input)),
          output_(std::move(output)),
          resampler_(std::move(resampler)),
          channels_(static_cast<std::size_t>(format_.channels)),
          tags_(std::move(tags))
    {
        if (length.frames <= 0 || !length.exact)
            count_ = std::make_unique<FrameCount>(path, format_.rate, [this](std::int64_t counted) {
                std::lock_guard lock(lengthMutex_);
                if (!ended_)
                    total_ = std::max(counted, delivered_.load());
            });
    }

    AudioFormat format() const override { return format_; }
    std::int64_t totalFrames() const override { return total_; }
    TrackTags tags() const override { return tags_; }

    // Decodes the first frame ahead, before the track is played: false
    // when the stream gives none (a container whose tables could not be
    // read holds no packet at all).
    bool decodeFirstFrame() { return decodeFrame(); }

    // Fewer frames than asked only at the end: the outputs take it so.
    std::size_t read(float* out, std::size_t frames) override
    {
        std::size_t done = 0;
        while (done < frames && !ended_) {
            std::size_t wanted = frames - done;
            if (!runsOn_) {
                const std::int64_t left = total_ - delivered_;
                if (left > 0)
                    wanted = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(wanted)));
                else if (!(runsOn_ = overrunsFigure()))
                    wanted = 0;  // only padding past the figure: the end
            }
            const std::size_t got = wanted > 0 ? decode(out + done * channels_, wanted) : 0;
            delivered_ += static_cast<std::int64_t>(got);
            done += got;
            std::lock_guard lock(lengthMutex_);
            if (got < wanted || wanted == 0) {
                ended_ = true;
                total_ = delivered_.load();
            } else if (delivered_ > total_) {
                total_ = delivered_.load();
            }
        }
        return done;
    }

private:
    // Copies up to `frames` decoded frames to `out`; fewer at the stream's
    // end.
    std::size_t decode(float* out, std::size_t frames)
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

    static std::int64_t longest(int rate) { return kMaxLengthMs / 1000 * rate; }

    // Decodes ahead past the container's figure: true when the stream holds
    // more than kOverrun there, which no encoder's padding does. What was
    // decoded is played first either way.
    bool overrunsFigure()
    {
        const auto overrun = static_cast<std::size_t>(format_.rate * kOverrun.count() / 1000 + 1);
        std::vector<float> ahead(overrun * channels_);
        const std::size_t got = decode(ahead.data(), overrun);
        ahead.resize(got * channels_);
        ahead.insert(ahead.end(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_), pending_.end());
        pending_ = std::move(ahead);
        pendingAt_ = 0;
        return got == overrun;
    }

    // The next decoded frame, converted, in pending_; at the stream's end
    // what the resampler still holds.
    bool decodeFrame()
    {
        if (receiveFrame(opened_, packet_.get(), frame_.get(), drained_))
            return convert();
        return flushResampler() > 0;
    }

    // The decoded frame as interleaved floats of the track's format in
    // pending_. Each frame is taken with its own channels, rate and sample
    // format, which a stream may change at any frame: the resampler is made
    // anew for a frame that differs from the one before, after what the old
    // one still holds has been kept.
    bool convert()
    {
        const FrameGuard unref{frame_.get()};
        const AVFrame& frame = *frame_;
        if (frame.nb_samples < 0 || frame.nb_samples > kMaxFrameSamples)
            return false;
        pending_.clear();
        pendingAt_ = 0;
        StreamParameters parameters = StreamParameters::of(frame);
        if (!(parameters == input_)) {
            flushInto(pending_);
            resampler_ = newResampler(parameters, output_);
            if (!resampler_)
                return false;
            input_ = std::move(parameters);
        }
        return convertInto(pending_, const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples) >= 0;
    }

    // Appends what the resampler makes of `samples` input samples (none
    // for what it still holds); returns the frames appended, or < 0.
    int convertInto(std::vector<float>& out, const std::uint8_t** input, int samples)
    {
        if (!resampler_)
            return 0;
        const int room = swr_get_out_samples(resampler_.get(), samples);
        if (room < 0 || static_cast<std::size_t>(room) * channels_ > kMaxConvertedFloats)
            return -1;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(room) * channels_);
        auto* target = reinterpret_cast<std::uint8_t*>(out.data() + at);
        const int converted = swr_convert(resampler_.get(), &target, room, input, samples);
        out.resize(at + static_cast<std::size_t>(std::max(converted, 0)) * channels_);
        return converted;
    }

    void flushInto(std::vector<float>& out) { convertInto(out, nullptr, 0); }

    // What the resampler holds at the stream's end, in pending_.
    int flushResampler()
    {
        pending_.clear();
        pendingAt_ = 0;
        flushInto(pending_);
        resampler_.reset();
        return static_cast<int>(pending_.size());
    }

    AudioFormat format_;
    std::atomic<std::int64_t> total_;
    std::atomic<std::int64_t> delivered_{0};
    // Held while total_ changes: read() and the count both change it.
    std::mutex lengthMutex_;
    std::atomic<bool> ended_{false};
    bool runsOn_ = false;  // the figure does not end the stream: a guess, or passed
    Opened opened_;
    StreamParameters input_;  // of the frames resampler_ takes
    StreamParameters output_;
    Resampler resampler_;
    std::size_t channels_;
    TrackTags tags_;
    Packet packet_{av_packet_alloc()};
    Frame frame_{av_frame_alloc()};
    std::vector<float> pending_;
    std::size_t pendingAt_ = 0;
    bool drained_ = false;
    // Last: stopped before the rest goes.
    std::unique_ptr<FrameCount> count_;
};

class FfmpegDecoders : public DecoderOpener {
public:
    FfmpegDecoders()
    {
        av_log_set_level(AV_LOG_QUIET);
        // What one file's numbers may make FFmpeg take in one piece (an
        // index of every sample a table declares, say): more fails the
        // file as damaged instead of taking the memory and the time.
        av_max_alloc(kMaxAllocationBytes);
    }

    std::unique_ptr<Decoder> open(const QString& path) override
    {
        Opened opened = openAudio(path);
        const AVCodecContext* codec = opened.codec.get();
        const AVStream* audio = opened.format->streams[opened.stream];
        StreamParameters input = StreamParameters::of(*codec);
        if (input.rate <= 0 || input.audio().channels <= 0)
            throw DeviceError(messages::damaged(path, QStringLiteral("içinde ses yok")));
        if (!plausibleFormat(input.audio()))
            throw DeviceError(messages::damaged(path, QStringLiteral("desteklenmeyen ses biçimi")));
        const int rate = input.rate;
        ContainerLength length = lengthFrames(opened.format.get(), audio, rate);
        if (length.frames != 0 && !plausibleLength(length.frames, rate)) {
            if (length.exact)
                throw DeviceError(messages::damaged(path, QStringLiteral("uzunluğu okunamıyor")));
            length = {};  // a wild guess: counted instead
        }

        // The track plays in the format its stream starts with, whatever
        // later frames bring.
        StreamParameters output{ChannelLayout(*input.get()), rate, AV_SAMPLE_FMT_FLT};
        Resampler resampler = newResampler(input, output);
        if (!resampler)
            throw DeviceError(messages::damaged(path, QStringLiteral("desteklenmeyen ses biçimi")));

        // For the containers TagLib does not read.
        TrackTags tags;
        tags.title = tag(opened.format.get(), audio, "title");
        tags.artist = tag(opened.format.get(), audio, "artist");
        tags.album = tag(opened.format.get(), audio, "album");
        auto decoder = std::make_unique<FfmpegDecoder>(path, std::move(opened), std::move(input), std::move(output),
                                                       std::move(resampler), length, std::move(tags));
        if (!decoder->decodeFirstFrame())
            throw DeviceError(messages::damaged(path, QStringLiteral("ses verisi okunamıyor")));
        return decoder;
    }
};

}  // namespace

std::unique_ptr<DecoderOpener> createFfmpegDecoders()
{
    return std::make_unique<FfmpegDecoders>();
}

}  // namespace audio
