#include "platform/audio/pulse_output.h"

#include "platform/audio/device_messages.h"
#include "platform/audio/frame_ring.h"
#include "platform/pulse/pulse_client.h"
#include "platform/text/cut_text.h"

#include <algorithm>
#include <atomic>
#include <malloc.h>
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
constexpr std::chrono::seconds kKeptUnheard{1};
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

// One track's frames in a stream: the first track, or one that follows the
// track before it with no gap.
struct Segment {
    Segment(std::unique_ptr<Decoder> d, QString n) : decoder(std::move(d)), name(std::move(n)) {}
    // Read by the render thread only; its totalFrames() from any thread.
    const std::unique_ptr<Decoder> decoder;
    const QString name;
    // Under the stream's ringMutex_: the frame of the stream at which it
    // begins (-1 until the render thread reaches it), the frames it has
    // given, and whether it has given its last.
    std::int64_t first = -1;
    std::int64_t given = 0;
    bool ended = false;
};

// One playback stream, the tracks it plays one after another, and the
// stream that takes its place when the sound server goes away and comes
// back. Three threads meet here:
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
class PulseStream {
public:
    PulseStream(std::shared_ptr<Connections> connections, ServerLossTimings timings, std::shared_ptr<Segment> first,
                const QString& path, PulseClient::Clock::time_point deadline)
        : connections_(std::move(connections)),
          timings_(timings),
          path_(path),
          name_(first->name),
          ring_(kRingFrames, std::max(first->decoder->format().channels, 1)),
          reading_(std::move(first))
    {
        const AudioFormat format = reading_->decoder->format();
        // Checked before any narrowing: 257 channels must not pass as 1.
        if (format.channels < 1 || format.channels > static_cast<int>(PA_CHANNELS_MAX) || format.rate < 1 ||
            static_cast<std::uint32_t>(format.rate) > PA_RATE_MAX)
            throw DeviceError(messages::outputFailed(path, QStringLiteral("desteklenmeyen ses biçimi")));
        frameBytes_ = sizeof(float) * static_cast<std::size_t>(format.channels);
        rate_ = format.rate;
        reading_->first = 0;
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

    ~PulseStream()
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

    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    void start()
    {
        withLoop([this] {
            startWanted_ = true;
            if (started_)
                cork(false);
            else
                startWhenFilled();
        });
    }

    void pause()
    {
        withLoop([this] {
            startWanted_ = false;
            cork(true);
        });
    }

    // Queues `next` to play right after `after`, the track last queued, in
    // this stream, and gives its part; leaves `next` and gives none when it
    // cannot: another format, a track already queued, or a stream that has
    // begun to drain, failed or fallen silent. Called from any thread.
    std::shared_ptr<Segment> follow(const std::shared_ptr<Segment>& after, std::unique_ptr<Decoder>& next,
                                    const QString& name)
    {
        const AudioFormat format = next->format();
        if (format.rate != rate_ || static_cast<std::size_t>(format.channels) * sizeof(float) != frameBytes_)
            return nullptr;
        std::lock_guard lock(ringMutex_);
        if (after != reading_ || next_ || sourceEnded_ || stopping_ || lost_ || !failure_.isEmpty())
            return nullptr;
        next_ = std::make_shared<Segment>(std::move(next), name);
        return next_;
    }

    // A track's output has gone: a track queued and not yet reached is
    // taken off; one that has not yet been heard to its end silences the
    // stream, as the output of the track that sounds would.
    void drop(const std::shared_ptr<Segment>& segment)
    {
        {
            std::lock_guard lock(ringMutex_);
            if (segment == next_) {
                next_.reset();
                return;
            }
        }
        if (finished(*segment))
            return;
        withLoop([this] {
            startWanted_ = false;
            cork(true);
            finished_ = true;
        });
        {
            std::lock_guard lock(ringMutex_);
            stopping_ = true;
        }
        space_.notify_all();
    }

    // The frames of `segment` that have reached the listener.
    std::int64_t playedFrames(const Segment& segment) const
    {
        if (finished(segment))
            return totalFrames(segment);
        const std::int64_t heard = withLoop([this] { return heardNow(); });
        std::lock_guard lock(ringMutex_);
        if (segment.first < 0)
            return 0;
        return std::clamp<std::int64_t>(heard - segment.first, 0, totalFrames(segment));
    }

    static std::int64_t totalFrames(const Segment& segment) { return segment.decoder->totalFrames(); }

    // True once every frame of `segment` has been heard: the stream has
    // drained after its last track, or the track after it has begun to
    // sound.
    bool finished(const Segment& segment) const
    {
        if (finished_)
            return true;
        std::int64_t end = 0;
        {
            std::lock_guard lock(ringMutex_);
            if (!segment.ended || reading_.get() == &segment)
                return false;
            end = segment.first + segment.given;
        }
        return withLoop([this] { return heardNow(); }) >= end;
    }

    QString failure() const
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
        pa_stream_set_state_callback(stream, &PulseStream::onState, this);
        pa_stream_set_write_callback(stream, &PulseStream::onWrite, this);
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
            std::shared_ptr<Segment> segment;
            {
                std::lock_guard lock(ringMutex_);
                segment = reading_;
            }
            const std::size_t got = segment->decoder->read(block.data(), kBlockFrames);
            bool renamed = false;
            {
                std::lock_guard lock(ringMutex_);
                if (got > 0) {
                    ring_.push(block.data(), got);
                    segment->given += static_cast<std::int64_t>(got);
                    pushed_ += static_cast<std::int64_t>(got);
                } else {
                    segment->ended = true;
                    if (next_) {
                        // The next track's first frame right after this
                        // one's last, in the same stream.
                        next_->first = pushed_;
                        reading_ = std::move(next_);
                        name_ = reading_->name;
                        renamed = true;
                    } else {
                        sourceEnded_ = true;
                    }
                }
            }
            withLoop([this, renamed] {
                if (renamed)
                    rename();
                feed();
            });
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

    // Tells mixers the stream's new track. Called locked.
    void rename()
    {
        if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY)
            return;
        std::unique_ptr<pa_proplist, decltype(&pa_proplist_free)> properties(pa_proplist_new(), &pa_proplist_free);
        pa_proplist_sets(properties.get(), PA_PROP_MEDIA_NAME, name_.toUtf8().constData());
        if (pa_operation* op = pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, properties.get(), nullptr, nullptr))
            pa_operation_unref(op);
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
        drain_ = pa_stream_drain(stream_, &PulseStream::onDrained, this);
        if (!drain_)
            finished_ = true;  // the stream is gone: nothing more will play
        startWhenFilled();
    }

    static void onState(pa_stream* stream, void* self)
    {
        auto* output = static_cast<PulseStream*>(self);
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

    static void onWrite(pa_stream*, size_t, void* self) { static_cast<PulseStream*>(self)->feed(); }

    static void onDrained(pa_stream*, int success, void* self)
    {
        auto* output = static_cast<PulseStream*>(self);
        if (success)
            output->finished_ = true;
        pa_threaded_mainloop_signal(output->streamLoop_, 0);
    }

    std::shared_ptr<Connections> connections_;
    const ServerLossTimings timings_;
    QString path_;
    QString name_;  // the stream's track, for mixers; render thread only, after construction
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
    // The track being read, and the one queued to follow it.
    std::shared_ptr<Segment> reading_;
    std::shared_ptr<Segment> next_;
    std::int64_t pushed_ = 0;  // frames given to the ring, of every track
    bool sourceEnded_ = false;  // the last track has given its last frame
    bool stopping_ = false;
    bool lost_ = false;
    QString failure_;

    std::atomic<std::int64_t> written_{0};        // frames of the track sent to any stream
    std::atomic<std::int64_t> streamWritten_{0};  // of those, sent to this stream
    std::atomic<bool> finished_{false};
    std::thread render_;
};

// One track's output: its part of a stream it may share with the track
// before it and the one after it. The stream goes with the last output
// that plays in it.
class PulseOutput : public Output {
public:
    PulseOutput(std::shared_ptr<PulseStream> stream, std::shared_ptr<Segment> segment)
        : stream_(std::move(stream)), segment_(std::move(segment))
    {
    }
    ~PulseOutput() override
    {
        stream_->drop(segment_);
        segment_.reset();
        stream_.reset();
        // What the track held (its decoder, the stream's buffers once the
        // last track goes) goes back to the system rather than to the
        // allocator's free lists, so that memory stays flat over a list.
        malloc_trim(0);
    }

    void start() override { stream_->start(); }
    void pause() override { stream_->pause(); }
    std::int64_t playedFrames() const override { return stream_->playedFrames(*segment_); }
    std::int64_t totalFrames() const override { return PulseStream::totalFrames(*segment_); }
    bool finished() const override { return stream_->finished(*segment_); }
    QString failure() const override { return stream_->failure(); }

    std::unique_ptr<Output> follow(std::unique_ptr<Decoder>& next, const QString& name) override
    {
        std::shared_ptr<Segment> segment = stream_->follow(segment_, next, cutText(name, kMaxStreamName));
        if (!segment)
            return nullptr;
        return std::make_unique<PulseOutput>(stream_, std::move(segment));
    }

private:
    std::shared_ptr<PulseStream> stream_;
    std::shared_ptr<Segment> segment_;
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
        auto segment = std::make_shared<Segment>(std::move(decoder), cutText(name, kMaxStreamName));
        auto stream = std::make_shared<PulseStream>(connections_, timings_, segment, path, PulseClient::deadlineFromNow());
        return std::make_unique<PulseOutput>(std::move(stream), std::move(segment));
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
