/*
 * Plays a decoder's frames to nowhere at the pace of a steady clock. The sink wraps each decoder
 * in an output whose own thread sleeps until started, then reads as many frames as the elapsed
 * time is worth and counts them as played. The flags for running and quitting are shared under one
 * mutex, while the progress figures are atomic, so queries take no lock.
 */
#include "platform/audio/output.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {
namespace {

class NullOutput : public Output {
public:
    explicit NullOutput(std::unique_ptr<Decoder> decoder)
        : decoder_(std::move(decoder)), thread_([this] { run(); })
    {
    }
    ~NullOutput() override
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void start() override
    {
        {
            std::lock_guard lock(mutex_);
            running_ = true;
        }
        wake_.notify_all();
    }
    void pause() override
    {
        // The thread holds this mutex while it reads, so pausing waits for a read under way, and
        // no frame counts as played after it returns.
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    std::int64_t playedFrames() const override { return played_; }
    std::int64_t totalFrames() const override { return decoder_->totalFrames(); }
    bool finished() const override { return finished_; }

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        const AudioFormat format = decoder_->format();
        std::vector<float> scratch;
        std::unique_lock lock(mutex_);
        while (!quit_ && !finished_) {
            wake_.wait(lock, [this] { return quit_ || running_; });
            // Taken afresh on each resume, so time spent paused is not owed as frames.
            Clock::time_point last = Clock::now();
            while (!quit_ && running_ && !finished_) {
                wake_.wait_for(lock, std::chrono::milliseconds(10));
                if (quit_ || !running_)
                    break;  // paused meanwhile: nothing more counts as played
                const Clock::time_point now = Clock::now();
                const auto due = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count() *
                                 format.rate / 1000000;
                if (due <= 0)
                    continue;
                // Advances only by the time of the whole frames taken, so the remainder carries
                // over: at 44100 Hz, 10100 µs gives 445 frames and moves this by 10090 µs.
                last += std::chrono::microseconds(due * 1000000 / format.rate);
                scratch.resize(static_cast<std::size_t>(due * format.channels));
                const std::size_t got = decoder_->read(scratch.data(), static_cast<std::size_t>(due));
                played_ += static_cast<std::int64_t>(got);
                // A short read is taken as the end of the track.
                if (got < static_cast<std::size_t>(due))
                    finished_ = true;
            }
        }
    }

    std::unique_ptr<Decoder> decoder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool quit_ = false;
    std::atomic<std::int64_t> played_{0};
    std::atomic<bool> finished_{false};
    // Declared last, because the thread uses the members above as soon as it starts.
    std::thread thread_;
};

class NullSink : public AudioSink {
public:
    int outputRate(const QString&) override { return 44100; }
    std::unique_ptr<Output> open(std::unique_ptr<Decoder> decoder, const QString&, const QString&) override
    {
        return std::make_unique<NullOutput>(std::move(decoder));
    }
};

}  // namespace

std::unique_ptr<AudioSink> createNullSink()
{
    return std::make_unique<NullSink>();
}

}  // namespace audio
