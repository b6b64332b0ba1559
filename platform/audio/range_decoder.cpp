/*
 * Cuts one track out of a decoder that may hold a whole album. trackRange first moves the source
 * forward to the track's start, then wraps it in a RangeDecoder, which counts the frames it has
 * given and stops at the track's end. The source keeps its own position between tracks, so `at`
 * must tell where its last reader left it.
 */
#include "platform/audio/range_decoder.h"

#include "platform/audio/device_messages.h"

#include <algorithm>

namespace audio {
namespace {

class RangeDecoder : public Decoder {
public:
    RangeDecoder(std::shared_ptr<Decoder> decoder, std::int64_t start, std::int64_t end, TrackTags tags)
        : decoder_(std::move(decoder)), start_(start), end_(end), tags_(std::move(tags))
    {
    }
    AudioFormat format() const override { return decoder_->format(); }
    std::int64_t totalFrames() const override
    {
        const std::int64_t fileEnd = decoder_->totalFrames();
        // An end past the file's end is cut to it: start 1000 and end 5000 in a file of 4000
        // frames give 3000. A start past the end gives 0, not a negative count.
        return std::max<std::int64_t>(0, (end_ < 0 ? fileEnd : std::min(end_, fileEnd)) - start_);
    }
    std::size_t read(float* out, std::size_t frames) override
    {
        const std::int64_t left = totalFrames() - read_;
        const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(frames)));
        // At the track's end the shared decoder is not touched, so it stays at the frame where the
        // next track may go on.
        if (wanted == 0)
            return 0;
        const std::size_t got = decoder_->read(out, wanted);
        read_ += static_cast<std::int64_t>(got);
        return got;
    }
    TrackTags tags() const override { return tags_; }

private:
    // Shared with the album's track before or after this one, which read
    // it in turn, on the same render thread.
    std::shared_ptr<Decoder> decoder_;
    const std::int64_t start_;
    const std::int64_t end_;
    const TrackTags tags_;
    std::int64_t read_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> trackRange(std::shared_ptr<Decoder> source, std::int64_t at, std::int64_t start,
                                    std::int64_t end, TrackTags tags, const QString& entry)
{
    if (start > at && source->skip(start - at) < start - at)
        throw DeviceError(messages::damaged(entry, QStringLiteral("parça dosyanın sonundan sonra başlıyor")));
    auto range = std::make_unique<RangeDecoder>(std::move(source), start, end, std::move(tags));
    // Catches an empty or reversed range, which the skip above does not notice.
    if (range->totalFrames() <= 0)
        throw DeviceError(messages::damaged(entry, QStringLiteral("parçada ses yok")));
    return range;
}

}  // namespace audio
