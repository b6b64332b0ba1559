#include "platform/audio/pulse_output.h"

#include "platform/audio/device_messages.h"
#include "platform/pulse/pulse_client.h"


#include <algorithm>
#include <atomic>
#include <chrono>

namespace audio {
namespace {

// The server keeps about half a second queued: few wake-ups while playing,
// and pausing (corking) still takes effect at once.
constexpr std::chrono::milliseconds kTargetBuffer{500};

// The connection the outputs share, with the server's default rate, at
// which MIDI is rendered.
class PulseConnection : public PulseClient {
public:
    QString open()
    {
        QString cause = connect();
        if (cause.isEmpty()) {
            LoopLock lock(loop());
            rate_ = serverInfo().rate;
        }
        return cause;
    }

    int rate() const { return rate_; }

private:
    int rate_ = 44100;
};

class PulseOutput : public Output {
public:
    PulseOutput(std::shared_ptr<PulseConnection> connection, std::unique_ptr<Decoder> decoder, const QString& path)
        : connection_(std::move(connection)), decoder_(std::move(decoder))
    {
        const AudioFormat format = decoder_->format();
        frameBytes_ = sizeof(float) * static_cast<std::size_t>(format.channels);
        rate_ = format.rate;
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(format.rate),
                            static_cast<uint8_t>(format.channels)};
        if (!pa_sample_spec_valid(&spec))
            throw DeviceError(messages::outputFailed(path, QStringLiteral("desteklenmeyen ses biçimi")));

        LoopLock lock(connection_->loop());
        stream_ = pa_stream_new(connection_->context(), "Ezgilik", &spec, nullptr);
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
        if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
            const QString cause = lastError();
            release();
            throw DeviceError(messages::outputFailed(path, cause));
        }
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(state)) {
                const QString cause = lastError();
                release();
                throw DeviceError(messages::outputFailed(path, cause));
            }
            pa_threaded_mainloop_wait(connection_->loop());
        }
    }

    ~PulseOutput() override
    {
        LoopLock lock(connection_->loop());
        release();
    }

    void start() override { cork(false); }
    void pause() override { cork(true); }

    std::int64_t playedFrames() const override
    {
        if (finished_)
            return decoder_->totalFrames();
        LoopLock lock(connection_->loop());
        pa_usec_t usec = 0;
        if (!stream_ || pa_stream_get_time(stream_, &usec) < 0)
            return 0;
        const auto frames = static_cast<std::int64_t>(usec * static_cast<pa_usec_t>(rate_) / PA_USEC_PER_SEC);
        return std::min(frames, written_.load());
    }

    bool finished() const override { return finished_; }

private:
    QString lastError() const { return connection_->lastError(); }

    // Called locked.
    void release()
    {
        if (!stream_)
            return;
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    void cork(bool paused)
    {
        LoopLock lock(connection_->loop());
        if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY)
            return;
        if (pa_operation* op = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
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

    // Runs on the server connection's thread, locked.
    static void onWrite(pa_stream* stream, size_t requested, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        while (requested >= output->frameBytes_ && !output->drained_) {
            void* buffer = nullptr;
            size_t size = requested;
            if (pa_stream_begin_write(stream, &buffer, &size) < 0 || !buffer)
                return;
            const std::size_t frames = size / output->frameBytes_;
            const std::size_t got = frames ? output->decoder_->read(static_cast<float*>(buffer), frames) : 0;
            if (got == 0) {
                pa_stream_cancel_write(stream);
                output->drain(stream);
                return;
            }
            pa_stream_write(stream, buffer, got * output->frameBytes_, nullptr, 0, PA_SEEK_RELATIVE);
            output->written_ += static_cast<std::int64_t>(got);
            requested -= std::min(requested, got * output->frameBytes_);
        }
    }

    void drain(pa_stream* stream)
    {
        drained_ = true;
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_operation* op = pa_stream_drain(
            stream,
            [](pa_stream*, int, void* self) {
                auto* output = static_cast<PulseOutput*>(self);
                output->finished_ = true;
                pa_threaded_mainloop_signal(output->connection_->loop(), 0);
            },
            this);
        if (op)
            pa_operation_unref(op);
    }

    std::shared_ptr<PulseConnection> connection_;
    std::unique_ptr<Decoder> decoder_;
    pa_stream* stream_ = nullptr;
    std::size_t frameBytes_ = 0;
    int rate_ = 0;
    std::atomic<std::int64_t> written_{0};
    bool drained_ = false;
    std::atomic<bool> finished_{false};
};

class PulseSink : public AudioSink {
public:
    int outputRate(const QString& path) override { return live(path)->rate(); }

    std::unique_ptr<Output> open(std::unique_ptr<Decoder> decoder, const QString& path) override
    {
        return std::make_unique<PulseOutput>(live(path), std::move(decoder), path);
    }

private:
    // The live connection, made anew when there is none or it has broken;
    // raises the missing server's message naming `path`.
    std::shared_ptr<PulseConnection> live(const QString& path)
    {
        if (connection_ && connection_->ready())
            return connection_;
        connection_.reset();
        auto fresh = std::make_shared<PulseConnection>();
        const QString cause = fresh->open();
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
