#include "platform/audio/pulse_output.h"

#include "platform/audio/device_messages.h"
#include "platform/audio/frame_ring.h"
#include "platform/pulse/pulse_client.h"
#include "platform/text/cut_text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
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
// While a lost server is waited for (ServerLossTimings::grace), a new
// connection is tried every kRetryPause, each try given up after kTryLimit.
constexpr std::chrono::milliseconds kRetryPause{250};
constexpr std::chrono::milliseconds kTryLimit{1000};
// A playing stream that stands still is checked every kStallCheck
// (ServerLossTimings::stallLimit).
constexpr std::chrono::milliseconds kStallCheck{500};
// More than the server ever holds unplayed (kTargetBuffer and what it asks
// for beyond), kept to be played again through a new stream.
constexpr std::chrono::seconds kKeptUnheard{2};
// The most of a track's title the stream carries: the server drops a
// client whose properties are too long (64 KB), and a mixer shows a line.
constexpr qsizetype kMaxStreamName = 256;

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

// The live connection the outputs share, made anew when there is none or
// it has broken; callable from any thread.
class Connections {
public:
    // Raises the missing server's message naming `path`.
    std::shared_ptr<PulseConnection> live(const QString& path, PulseClient::Clock::time_point deadline)
    {
        std::lock_guard lock(mutex_);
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

private:
    std::mutex mutex_;
    std::shared_ptr<PulseConnection> connection_;
};

// One playback stream, and the stream that takes its place when the sound
// server goes away and comes back. Three threads meet here:
// - a thread of the playback core's: construction and destruction, which
//   waits for the render thread;
// - the user-interface thread: start(), pause() and the queries;
// - the render thread: the only one that calls the decoder, outside every
//   lock but for the moment it hands a block to the ring; it also makes the
//   new stream after a loss;
// - the connection's thread: the stream's callbacks, with the loop locked.
// Lock order: the loop's lock, then ringMutex_; never the other way round.
// The stream's fields are guarded by the loop of the current connection;
// withLoop() takes it. The connection is swapped only with both the old
// and the new loop locked. Every callback that carries `this` (state,
// write, drain) is cleared or cancelled in release() before the stream or
// the output goes.
class PulseOutput : public Output {
public:
    PulseOutput(std::shared_ptr<Connections> connections, ServerLossTimings timings, std::unique_ptr<Decoder> decoder,
                const QString& path, const QString& name, PulseClient::Clock::time_point deadline)
        : connections_(std::move(connections)),
          timings_(timings),
          decoder_(std::move(decoder)),
          path_(path),
          name_(cutText(name, kMaxStreamName)),
          ring_(kRingFrames, std::max(decoder_->format().channels, 1))
    {
        const AudioFormat format = decoder_->format();
        // Checked before any narrowing: 257 channels must not pass as 1.
        if (format.channels < 1 || format.channels > static_cast<int>(PA_CHANNELS_MAX) || format.rate < 1 ||
            static_cast<std::uint32_t>(format.rate) > PA_RATE_MAX)
            throw DeviceError(messages::outputFailed(path, QStringLiteral("desteklenmeyen ses biçimi")));
        frameBytes_ = sizeof(float) * static_cast<std::size_t>(format.channels);
        rate_ = format.rate;
        heardRing_ = FrameRing(static_cast<std::size_t>(format.rate) * kKeptUnheard.count(), format.channels);
        connection_ = connections_->live(path, deadline);
        {
            LoopLock lock(connection_->loop());
            QString cause;
            stream_ = newStream(*connection_, deadline, cause);
            if (!stream_)
                throw DeviceError(messages::outputFailed(path, cause));
        }
        // Last: nothing after this may throw, or the thread would be left
        // running.
        render_ = std::thread([this] { render(); });
    }

    ~PulseOutput() override
    {
        // Silent at once, though the render thread may be held a while in
        // a read (a network share that stalls).
        withLoop([this] {
            startWanted_ = false;
            cork(true);
        });
        {
            std::lock_guard lock(ringMutex_);
            stopping_ = true;
        }
        space_.notify_all();
        render_.join();  // without the loop's lock: the render thread takes it
        withLoop([this] { release(); });
    }

    void start() override
    {
        withLoop([this] {
            startWanted_ = true;
            if (started_)
                cork(false);
            else
                startWhenFilled();
        });
    }

    void pause() override
    {
        withLoop([this] {
            startWanted_ = false;
            cork(true);
        });
    }

    std::int64_t playedFrames() const override
    {
        if (finished_)
            return totalFrames();
        return withLoop([this] { return heardNow(); });
    }

    std::int64_t totalFrames() const override { return decoder_->totalFrames(); }
    bool finished() const override { return finished_; }

    QString failure() const override
    {
        std::lock_guard lock(ringMutex_);
        return failure_;
    }

private:
    std::shared_ptr<PulseConnection> connection() const
    {
        std::lock_guard lock(connectionMutex_);
        return connection_;
    }

    // Runs `step` with the current connection's loop locked.
    template <typename Step>
    std::invoke_result_t<Step> withLoop(Step step) const
    {
        for (;;) {
            const std::shared_ptr<PulseConnection> current = connection();
            LoopLock lock(current->loop());
            if (current == connection())
                return step();
        }
    }

    // The frames heard so far: those of the streams before this one, and
    // what this one has played. Called locked; remembers the figure, which
    // is what a lost stream was heard up to.
    std::int64_t heardNow() const
    {
        pa_usec_t usec = 0;
        if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY && pa_stream_get_time(stream_, &usec) >= 0) {
            const auto frames = static_cast<std::int64_t>(usec * static_cast<pa_usec_t>(rate_) / PA_USEC_PER_SEC);
            heard_ = heardBefore_ + std::min(frames, streamWritten_.load());
        }
        return heard_;
    }

    // A new playback stream on `connection`, corked, ready, its callbacks
    // set; none, with the cause, when the server refuses it or does not
    // answer by the deadline. Called with the connection's loop locked.
    pa_stream* newStream(PulseConnection& connection, PulseClient::Clock::time_point deadline, QString& cause)
    {
        streamLoop_ = connection.loop();
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate_),
                                  static_cast<uint8_t>(frameBytes_ / sizeof(float))};
        // A stream that tells mixers and the desktop's policies what it
        // is: music, named after the track.
        std::unique_ptr<pa_proplist, decltype(&pa_proplist_free)> properties(pa_proplist_new(), &pa_proplist_free);
        pa_proplist_sets(properties.get(), PA_PROP_MEDIA_ROLE, "music");
        pa_proplist_sets(properties.get(), PA_PROP_MEDIA_NAME, name_.toUtf8().constData());
        pa_stream* stream = pa_stream_new_with_proplist(connection.context(), nullptr, &spec, nullptr, properties.get());
        if (!stream) {
            cause = connection.lastError();
            return nullptr;
        }
        pa_stream_set_state_callback(stream, &PulseOutput::onState, this);
        pa_stream_set_write_callback(stream, &PulseOutput::onWrite, this);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(
            std::chrono::duration_cast<std::chrono::microseconds>(kTargetBuffer).count(), &spec));
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                                          PA_STREAM_AUTO_TIMING_UPDATE);
        bool ready = pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) >= 0;
        if (ready) {
            const bool settled = connection.waitUntil(
                [stream] {
                    const pa_stream_state_t state = pa_stream_get_state(stream);
                    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                },
                deadline);
            ready = settled && pa_stream_get_state(stream) == PA_STREAM_READY;
            if (!settled)
                cause = QStringLiteral("ses sunucusu yanıt vermiyor");
        }
        if (!ready) {
            if (cause.isEmpty())
                cause = connection.lastError();
            dropStream(stream);
            return nullptr;
        }
        return stream;
    }

    // Called locked. Once this returns, no callback of the server's can
    // reach this output through `stream`.
    static void dropStream(pa_stream* stream)
    {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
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
        if (stream_) {
            dropStream(stream_);
            stream_ = nullptr;
        }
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
    // or the output goes, and hands each block on to the server; plays on
    // through a new stream when the server goes away and comes back.
    void render()
    {
        std::vector<float> block(kBlockFrames * (frameBytes_ / sizeof(float)));
        for (;;) {
            bool lost = false;
            bool woken = false;
            {
                std::unique_lock lock(ringMutex_);
                woken = space_.wait_for(lock, kStallCheck, [this] {
                    return stopping_ || lost_ || (!sourceEnded_ && ring_.space() >= kBlockFrames);
                });
                if (stopping_)
                    return;
                lost = lost_;
            }
            // Nothing to do for kStallCheck: a moment to see that the
            // stream still moves.
            if (!woken && !lost)
                lost = withLoop([this] { return stalled(); });
            if (lost) {
                if (!playOnAfterLoss())
                    return;
                continue;
            }
            if (!woken)
                continue;
            const std::size_t got = decoder_->read(block.data(), kBlockFrames);
            {
                std::lock_guard lock(ringMutex_);
                if (got > 0)
                    ring_.push(block.data(), got);
                else
                    sourceEnded_ = true;
            }
            withLoop([this] { feed(); });
        }
    }

    // True when the stream should be playing and has not moved for the
    // stall limit: a server that keeps the connection but no longer plays
    // (PipeWire's PulseAudio service without its core) counts as gone.
    // Called locked, every kStallCheck.
    bool stalled()
    {
        const auto now = PulseClient::Clock::now();
        const std::int64_t heard = heardNow();
        const bool shouldMove = stream_ && started_ && startWanted_ && !finished_ && written_ > heard;
        if (!shouldMove || heard != lastHeard_) {
            lastHeard_ = heard;
            lastMoved_ = now;
            return false;
        }
        return now - lastMoved_ > timings_.stallLimit;
    }

    // The server has gone: waits up to the grace for one to answer (the
    // same or a new one), then goes on through a new stream from where the
    // track was heard. False when none answered in time (the output has
    // failed) or the output is going.
    bool playOnAfterLoss()
    {
        const auto giveUp = PulseClient::Clock::now() + timings_.grace;
        std::int64_t heard = 0;
        withLoop([&] {
            heard = heardNow();
            release();
        });
        QString cause;
        while (PulseClient::Clock::now() < giveUp) {
            // Each try short, so that the output can go at any time.
            const auto deadline = std::min(giveUp, PulseClient::Clock::now() + kTryLimit);
            try {
                std::shared_ptr<PulseConnection> fresh = connections_->live(path_, deadline);
                if (takeNewStream(fresh, deadline, heard, cause))
                    return true;
            } catch (const DeviceError& e) {
                cause = e.message();
            }
            std::unique_lock lock(ringMutex_);
            if (space_.wait_for(lock, kRetryPause, [this] { return stopping_; }))
                return false;
        }
        std::lock_guard lock(ringMutex_);
        failure_ = cause.startsWith(u'"') ? cause : messages::outputFailed(path_, cause);
        return false;
    }

    // Makes a stream on `fresh` and swaps it in, with the frames written
    // but not yet heard queued again in front of the ring.
    bool takeNewStream(const std::shared_ptr<PulseConnection>& fresh, PulseClient::Clock::time_point deadline,
                       std::int64_t heard, QString& cause)
    {
        const std::shared_ptr<PulseConnection> old = connection();
        LoopLock oldLock(old->loop());
        std::optional<LoopLock> freshLock;
        if (fresh != old)
            freshLock.emplace(fresh->loop());
        pa_stream* stream = newStream(*fresh, deadline, cause);
        if (!stream)
            return false;
        {
            std::lock_guard lock(ringMutex_);
            const auto unheard = static_cast<std::size_t>(std::clamp<std::int64_t>(
                written_ - heard, 0, static_cast<std::int64_t>(heardRing_.size())));
            heardRing_.drop(heardRing_.size() - unheard);
            replay_.resize(unheard * (frameBytes_ / sizeof(float)));
            heardRing_.pop(replay_.data(), unheard);
            replayAt_ = 0;
            lost_ = false;
        }
        {
            std::lock_guard lock(connectionMutex_);
            connection_ = fresh;
        }
        stream_ = stream;
        heardBefore_ = heard;
        heard_ = heard;
        written_ = heard;
        streamWritten_ = 0;
        started_ = false;
        feed();
        return true;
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
        const std::size_t channels = frameBytes_ / sizeof(float);
        while (writable >= frameBytes_) {
            void* buffer = nullptr;
            std::size_t size = writable;
            if (pa_stream_begin_write(stream_, &buffer, &size) < 0 || !buffer)
                return;
            auto* frames = static_cast<float*>(buffer);
            std::size_t got = 0;
            bool ended = false;
            {
                std::lock_guard lock(ringMutex_);
                const std::size_t room = size / frameBytes_;
                const std::size_t replayed = std::min(room, (replay_.size() - replayAt_) / channels);
                std::copy_n(replay_.data() + replayAt_, replayed * channels, frames);
                replayAt_ += replayed * channels;
                got = replayed + ring_.pop(frames + replayed * channels, room - replayed);
                ended = sourceEnded_ && ring_.size() == 0 && replayAt_ == replay_.size();
                // What is written is kept until it has surely been heard.
                const std::size_t keep = std::min(got, heardRing_.capacity());
                if (heardRing_.space() < keep)
                    heardRing_.drop(keep - heardRing_.space());
                heardRing_.push(frames + (got - keep) * channels, keep);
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
            streamWritten_ += static_cast<std::int64_t>(got);
            writable -= std::min(writable, got * frameBytes_);
            startWhenFilled();
        }
        heardNow();
    }

    // The first start of a stream, once enough is queued. Called locked.
    void startWhenFilled()
    {
        if (started_ || !startWanted_)
            return;
        const auto prefill = static_cast<std::int64_t>(rate_) * kPrefill.count() / 1000;
        if (streamWritten_ < prefill && !drain_ && !finished_)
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
        // A stream the server dropped, or a server that went away: the
        // render thread waits for one to answer again.
        if (stream == output->stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
            {
                std::lock_guard lock(output->ringMutex_);
                output->lost_ = true;
            }
            output->space_.notify_all();
        }
        pa_threaded_mainloop_signal(output->streamLoop_, 0);
    }

    static void onWrite(pa_stream*, size_t, void* self) { static_cast<PulseOutput*>(self)->feed(); }

    static void onDrained(pa_stream*, int success, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        if (success)
            output->finished_ = true;
        pa_threaded_mainloop_signal(output->streamLoop_, 0);
    }

    std::shared_ptr<Connections> connections_;
    const ServerLossTimings timings_;
    std::unique_ptr<Decoder> decoder_;
    QString path_;
    QString name_;
    std::size_t frameBytes_ = 0;
    int rate_ = 0;

    mutable std::mutex connectionMutex_;
    std::shared_ptr<PulseConnection> connection_;

    // Under the current connection's loop lock.
    pa_stream* stream_ = nullptr;
    // The loop of the stream being made or played, which its callbacks
    // wake.
    pa_threaded_mainloop* streamLoop_ = nullptr;
    pa_operation* drain_ = nullptr;
    bool startWanted_ = false;  // playing, not paused
    bool started_ = false;      // this stream uncorked for the first time
    std::int64_t heardBefore_ = 0;  // frames heard through the streams before this one
    mutable std::int64_t heard_ = 0;
    // When the heard figure last moved, or last had no reason to.
    std::int64_t lastHeard_ = 0;
    PulseClient::Clock::time_point lastMoved_;

    // Under ringMutex_.
    mutable std::mutex ringMutex_;
    std::condition_variable space_;
    FrameRing ring_;
    // The last frames written, for a new stream to play again what the
    // lost one had not yet played.
    FrameRing heardRing_{0, 1};
    std::vector<float> replay_;
    std::size_t replayAt_ = 0;
    bool sourceEnded_ = false;
    bool stopping_ = false;
    bool lost_ = false;
    QString failure_;

    std::atomic<std::int64_t> written_{0};        // frames of the track sent to any stream
    std::atomic<std::int64_t> streamWritten_{0};  // of those, sent to this stream
    std::atomic<bool> finished_{false};
    std::thread render_;
};

class PulseSink : public AudioSink {
public:
    explicit PulseSink(ServerLossTimings timings) : timings_(timings) {}

    int outputRate(const QString& path) override
    {
        return connections_->live(path, PulseClient::deadlineFromNow())->rate();
    }

    std::unique_ptr<Output> open(std::unique_ptr<Decoder> decoder, const QString& path, const QString& name) override
    {
        return std::make_unique<PulseOutput>(connections_, timings_, std::move(decoder), path, name,
                                             PulseClient::deadlineFromNow());
    }

private:
    const ServerLossTimings timings_;
    std::shared_ptr<Connections> connections_ = std::make_shared<Connections>();
};

}  // namespace

std::unique_ptr<AudioSink> createPulseSink(ServerLossTimings timings)
{
    return std::make_unique<PulseSink>(timings);
}

}  // namespace audio
