/*
 * Reads a decoder to its end inside one start() call and leaves the track as mono 44.1 kHz samples
 * in a vector shared with the sink's creator. CaptureSink::open gives each output the decoder to
 * own and a share of that vector, so the samples outlive the output, and the tracks of several
 * outputs follow one another in it.
 */
#include "tests/support/capture_sink.h"

#include <algorithm>
#include <vector>

namespace {

// No test track is longer.
constexpr std::int64_t kMostSeconds = 120;

class CaptureOutput : public audio::Output {
public:
    CaptureOutput(std::unique_ptr<audio::Decoder> decoder, std::shared_ptr<QVector<float>> heard)
        : decoder_(std::move(decoder)), heard_(std::move(heard))
    {
    }
    void start() override
    {
        // Starting again, as after a pause, must not append the same track a second time.
        if (finished_)
            return;
        const audio::AudioFormat format = decoder_->format();
        const auto channels = static_cast<std::size_t>(format.channels);
        std::vector<float> block(4096 * channels);
        QVector<float> mono;
        // Stops a decoder that does not run dry. The limit is checked between blocks, so the last
        // block may pass it.
        while (played_ < kMostSeconds * format.rate) {
            const std::size_t got = decoder_->read(block.data(), 4096);
            if (got == 0)
                break;
            for (std::size_t frame = 0; frame < got; ++frame) {
                float sum = 0;
                for (std::size_t c = 0; c < channels; ++c)
                    sum += block[frame * channels + c];
                mono << sum / static_cast<float>(channels);
            }
            played_ += static_cast<std::int64_t>(got);
        }
        // To 44.1 kHz, by straight lines between the samples.
        const double step = static_cast<double>(format.rate) / CaptureSink::kRate;
        // At 22050 Hz the step is 0.5, so every second output sample is the mean of two
        // neighbours. The bound keeps mono[i + 1] inside the vector; a track of one frame or none
        // adds nothing.
        for (double at = 0; at + 1 < mono.size(); at += step) {
            const auto i = static_cast<qsizetype>(at);
            const double part = at - static_cast<double>(i);
            *heard_ << static_cast<float>(mono[i] * (1 - part) + mono[i + 1] * part);
        }
        finished_ = true;
    }
    void pause() override {}
    std::int64_t playedFrames() const override { return played_; }
    std::int64_t totalFrames() const override { return finished_ ? played_ : decoder_->totalFrames(); }
    bool finished() const override { return finished_; }

private:
    std::unique_ptr<audio::Decoder> decoder_;
    std::shared_ptr<QVector<float>> heard_;
    std::int64_t played_ = 0;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<audio::Output> CaptureSink::open(std::unique_ptr<audio::Decoder> decoder, const QString&,
                                                 const QString&)
{
    return std::make_unique<CaptureOutput>(std::move(decoder), heard_);
}
