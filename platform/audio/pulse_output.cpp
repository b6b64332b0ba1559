#include "platform/audio/pulse_output.h"

#include "platform/audio/device_messages.h"
#include "platform/audio/frame_ring.h"
#include "platform/pulse/pulse_client.h"
#include "platform/text/track_title.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace audio {
namespace {

// The server keeps about half a second queued: few wake-ups while playing,
// and pausing (corking) still takes effect at once.
constexpr std::chrono::milliseconds kTargetBuffer{500};
// Rendered ahead of the server, in blocks small enough that stopping never
// waits long on a decoder.
constexpr std::size_t kRingFrames = 16384;
constexpr std::size_t kBlockFrames = 1024;
// A new stream starts once this much is queued (or the whole track, if
// shorter), so a slow first block (a synthesizer loading its first
// instrument) is never heard as a gap: PipeWire starts a stream as soon as
// it is uncorked, whatever it holds.
constexpr std::chrono::milliseconds kPrefill{200};

// The connection the outputs share, with the server's default rate, at
// which MIDI is rendered.
class PulseConnection : public PulseClient {
public:
    QString open(Clock::time_point deadline)
    {
        QString cause = connect(deadline);
        if (!cause.isEmpty())
            return cause;
        LoopLock lock(loop());
        const std::optional<int> rate = defaultRate(deadline);
        if (!rate)
            return QStringLiteral("yanıt yok");
        rate_ = *rate;
        return {};
    }

    int rate() const { return rate_; }

private:
    int rate_ = 44100;
};

// One playback stream. Three threads meet here:
// - the user-interface thread: construction, start(), pause(), the queries
//   and destruction;
// - the render thread: the only one that calls the decoder, outside every
//   lock but for the moment it hands a block to the ring;
// - the connection's thread: the stream's callbacks, with the loop locked.
// Lock order: the loop's lock, then ringMutex_; never the other way round.
// Every callback that carries `this` (state, write, drain) is cleared or
// cancelled in release() before the output goes.
class PulseOutput : public Output {
public:
    PulseOutput(std::shared_ptr<PulseConnection> connection, std::unique_ptr<Decoder> decoder, const QString& path,
                PulseClient::Clock::time_point deadline)
        : connection_(std::move(connection)),
          decoder_(std::move(decoder)),
          ring_(kRingFrames, std::max(decoder_->format().channels, 1))
    {
        const AudioFormat format = decoder_->format();
        // Checked before any narrowing: 257 channels must not pass as 1.
        if (format.channels < 1 || format.channels > static_cast<int>(PA_CHANNELS_MAX) || format.rate < 1 ||
            static_cast<std::uint32_t>(format.rate) > PA_RATE_MAX)
            throw DeviceError(messages::outputFailed(path, QStringLiteral("desteklenmeyen ses biçimi")));
        frameBytes_ = sizeof(float) * static_cast<std::size_t>(format.channels);
        rate_ = format.rate;
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(format.rate),
                                  static_cast<uint8_t>(format.channels)};

        LoopLock lock(connection_->loop());
        stream_ = newStream(path, spec);
        if (!stream_)
            throw DeviceError(messages::outputFailed(path, lastError()));
        pa_stream_set_state_callback(stream_, &PulseOutput::onState, this);
        pa_stream_set_write_callback(stream_, &PulseOutput::onWrite, this);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(
            std::chrono::duration_cast<std::chrono::microseconds>(kTargetBuffer).count(), &spec));
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                                          PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
            fail(path, lastError());
        const bool settled = connection_->waitUntil(
            [this] {
                const pa_stream_state_t state = pa_stream_get_state(stream_);
                return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
            },
            deadline);
        if (!settled)
            fail(path, QStringLiteral("ses sunucusu yanıt vermiyor"));
        if (pa_stream_get_state(stream_) != PA_STREAM_READY)
            fail(path, lastError());
        // Last: nothing after this may throw, or the thread would be left
        // running.
        render_ = std::thread([this] { render(); });
    }

    ~PulseOutput() override
    {
        {
            std::lock_guard lock(ringMutex_);
            stopping_ = true;
        }
        space_.notify_all();
        render_.join();  // without the loop's lock: the render thread takes it
        LoopLock lock(connection_->loop());
        release();
    }

    void start() override
    {
        LoopLock lock(connection_->loop());
        startWanted_ = true;
        if (started_)
            cork(false);
        else
            startWhenFilled();
    }

    void pause() override
    {
        LoopLock lock(connection_->loop());
        startWanted_ = false;
        cork(true);
    }

    std::int64_t playedFrames() const override
    {
        if (finished_)
            return totalFrames();
        LoopLock lock(connection_->loop());
        pa_usec_t usec = 0;
        if (!stream_ || pa_stream_get_time(stream_, &usec) < 0)
            return 0;
        const auto frames = static_cast<std::int64_t>(usec * static_cast<pa_usec_t>(rate_) / PA_USEC_PER_SEC);
        return std::min(frames, written_.load());
    }

    std::int64_t totalFrames() const override { return decoder_->totalFrames(); }
    bool finished() const override { return finished_; }

private:
    QString lastError() const { return connection_->lastError(); }

    // A stream that tells mixers and the desktop's policies what it is:
    // music, named after the track. Called locked.
    pa_stream* newStream(const QString& path, const pa_sample_spec& spec)
    {
        std::unique_ptr<pa_proplist, decltype(&pa_proplist_free)> properties(pa_proplist_new(), &pa_proplist_free);
        pa_proplist_sets(properties.get(), PA_PROP_MEDIA_ROLE, "music");
        pa_proplist_sets(properties.get(), PA_PROP_MEDIA_NAME, trackTitle(decoder_->tags().title, path).toUtf8().constData());
        return pa_stream_new_with_proplist(connection_->context(), nullptr, &spec, nullptr, properties.get());
    }

    // Called locked, from the constructor.
    [[noreturn]] void fail(const QString& path, const QString& cause)
    {
        release();
        throw DeviceError(messages::outputFailed(path, cause));
    }

    // Called locked. Once this returns, no callback of the server's can
    // reach this output.
    void release()
    {
        if (drain_) {
            pa_operation_cancel(drain_);
            pa_operation_unref(drain_);
            drain_ = nullptr;
        }
        if (!stream_)
            return;
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    // Called locked.
    void cork(bool paused)
    {
        if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY)
            return;
        if (pa_operation* op = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // The render thread: decodes ahead into the ring until the decoder ends
    // or the output goes, and hands each block on to the server.
    void render()
    {
        std::vector<float> block(kBlockFrames * (frameBytes_ / sizeof(float)));
        for (;;) {
            {
                std::unique_lock lock(ringMutex_);
                space_.wait(lock, [this] { return stopping_ || ring_.space() >= kBlockFrames; });
                if (stopping_)
                    return;
            }
            const std::size_t got = decoder_->read(block.data(), kBlockFrames);
            {
                std::lock_guard lock(ringMutex_);
                if (got > 0)
                    ring_.push(block.data(), got);
                else
                    sourceEnded_ = true;
            }
            {
                LoopLock lock(connection_->loop());
                feed();
            }
            if (got == 0)
                return;
        }
    }

    // Moves what the ring holds into the stream, as far as the server takes
    // it; starts the drain once the decoder has ended and the ring is empty.
    // Called locked, from the write callback and from the render thread.
    void feed()
    {
        if (!stream_ || drain_ || pa_stream_get_state(stream_) != PA_STREAM_READY)
            return;
        std::size_t writable = pa_stream_writable_size(stream_);
        if (writable == static_cast<std::size_t>(-1))
            return;
        while (writable >= frameBytes_) {
            void* buffer = nullptr;
            std::size_t size = writable;
            if (pa_stream_begin_write(stream_, &buffer, &size) < 0 || !buffer)
                return;
            std::size_t got = 0;
            bool ended = false;
            {
                std::lock_guard lock(ringMutex_);
                got = ring_.pop(static_cast<float*>(buffer), size / frameBytes_);
                ended = sourceEnded_ && ring_.size() == 0;
            }
            if (got == 0) {
                pa_stream_cancel_write(stream_);
                if (ended)
                    startDrain();
                return;
            }
            space_.notify_one();
            pa_stream_write(stream_, buffer, got * frameBytes_, nullptr, 0, PA_SEEK_RELATIVE);
            written_ += static_cast<std::int64_t>(got);
            writable -= std::min(writable, got * frameBytes_);
            startWhenFilled();
        }
    }

    // The first start, once enough is queued. Called locked.
    void startWhenFilled()
    {
        if (started_ || !startWanted_)
            return;
        const auto prefill = static_cast<std::int64_t>(rate_) * kPrefill.count() / 1000;
        if (written_ < prefill && !drain_ && !finished_)
            return;
        started_ = true;
        cork(false);
    }

    // Called locked. The operation is kept, so release() can cancel it.
    void startDrain()
    {
        drain_ = pa_stream_drain(stream_, &PulseOutput::onDrained, this);
        if (!drain_)
            finished_ = true;  // the stream is gone: nothing more will play
        startWhenFilled();
    }

    static void onState(pa_stream* stream, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        // A stream the server dropped counts as played out, so the player
        // moves on and the next open reports what is wrong.
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            output->finished_ = true;
        pa_threaded_mainloop_signal(output->connection_->loop(), 0);
    }

    static void onWrite(pa_stream*, size_t, void* self) { static_cast<PulseOutput*>(self)->feed(); }

    static void onDrained(pa_stream*, int, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        output->finished_ = true;
        pa_threaded_mainloop_signal(output->connection_->loop(), 0);
    }

    std::shared_ptr<PulseConnection> connection_;
    std::unique_ptr<Decoder> decoder_;
    std::size_t frameBytes_ = 0;
    int rate_ = 0;

    // Under the loop's lock.
    pa_stream* stream_ = nullptr;
    pa_operation* drain_ = nullptr;
    bool startWanted_ = false;  // playing, not paused
    bool started_ = false;      // uncorked for the first time

    // Under ringMutex_.
    std::mutex ringMutex_;
    std::condition_variable space_;
    FrameRing ring_;
    bool sourceEnded_ = false;
    bool stopping_ = false;

    std::atomic<std::int64_t> written_{0};
    std::atomic<bool> finished_{false};
    std::thread render_;
};

class PulseSink : public AudioSink {
public:
    int outputRate(const QString& path) override { return live(path, PulseClient::deadlineFromNow())->rate(); }

    std::unique_ptr<Output> open(std::unique_ptr<Decoder> decoder, const QString& path) override
    {
        const auto deadline = PulseClient::deadlineFromNow();
        return std::make_unique<PulseOutput>(live(path, deadline), std::move(decoder), path, deadline);
    }

private:
    // The live connection, made anew when there is none or it has broken;
    // raises the missing server's message naming `path`.
    std::shared_ptr<PulseConnection> live(const QString& path, PulseClient::Clock::time_point deadline)
    {
        if (connection_ && connection_->ready())
            return connection_;
        connection_.reset();
        auto fresh = std::make_shared<PulseConnection>();
        const QString cause = fresh->open(deadline);
        if (!cause.isEmpty())
            throw DeviceError(messages::noSoundServer(path, cause));
        connection_ = std::move(fresh);
        return connection_;
    }

    std::shared_ptr<PulseConnection> connection_;
};

}  // namespace

std::unique_ptr<AudioSink> createPulseSink()
{
    return std::make_unique<PulseSink>();
}

}  // namespace audio
