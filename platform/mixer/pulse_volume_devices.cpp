#include "platform/mixer/pulse_volume_devices.h"

#include "platform/pulse/pulse_client.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace mixer {

std::uint16_t channelWordFromServer(std::uint32_t serverVolume)
{
    const std::uint64_t word = (std::uint64_t(serverVolume) * 0xFFFF + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(word, 0xFFFF));
}

std::uint32_t serverVolumeFromChannelWord(std::uint16_t word)
{
    return static_cast<std::uint32_t>((std::uint64_t(word) * PA_VOLUME_NORM + 0xFFFF / 2) / 0xFFFF);
}

namespace {

bool isLeft(pa_channel_position_t p)
{
    return p == PA_CHANNEL_POSITION_FRONT_LEFT || p == PA_CHANNEL_POSITION_REAR_LEFT ||
           p == PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER || p == PA_CHANNEL_POSITION_SIDE_LEFT ||
           p == PA_CHANNEL_POSITION_TOP_FRONT_LEFT || p == PA_CHANNEL_POSITION_TOP_REAR_LEFT;
}

bool isRight(pa_channel_position_t p)
{
    return p == PA_CHANNEL_POSITION_FRONT_RIGHT || p == PA_CHANNEL_POSITION_REAR_RIGHT ||
           p == PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER || p == PA_CHANNEL_POSITION_SIDE_RIGHT ||
           p == PA_CHANNEL_POSITION_TOP_FRONT_RIGHT || p == PA_CHANNEL_POSITION_TOP_REAR_RIGHT;
}

struct SinkState {
    pa_cvolume volume{};
    pa_channel_map map{};
};

class PulseVolumeDevices : public VolumeDevices {
public:
    PulseVolumeDevices()
    {
        if (!client_.connect().isEmpty())
            return;  // no sound server: no devices
        LoopLock lock(client_.loop());
        discover();
    }

    ~PulseVolumeDevices() override
    {
        LoopLock lock(client_.loop());
        pa_context_set_subscribe_callback(client_.context(), nullptr, nullptr);
    }

    int deviceCount(DeviceKind kind) override
    {
        return kind == DeviceKind::Wave ? static_cast<int>(sinks_.size()) : 0;
    }

    bool supportsVolume(DeviceKind kind, int id) override
    {
        return kind == DeviceKind::Wave && id >= 0 && id < deviceCount(kind);
    }

    std::uint32_t volume(DeviceKind kind, int id) override
    {
        if (!supportsVolume(kind, id))
            return 0;
        std::lock_guard lock(mutex_);
        const auto found = state_.find(sinks_[static_cast<size_t>(id)]);
        if (found == state_.end() || found->second.volume.channels == 0)
            return 0;
        const SinkState& sink = found->second;
        // Left and right as the channel map places them; one channel serves
        // both sides.
        const pa_volume_t left = pa_cvolume_get_position(&sink.volume, &sink.map, PA_CHANNEL_POSITION_FRONT_LEFT);
        const pa_volume_t right = pa_cvolume_get_position(&sink.volume, &sink.map, PA_CHANNEL_POSITION_FRONT_RIGHT);
        const pa_volume_t mono = pa_cvolume_avg(&sink.volume);
        const pa_volume_t l = sink.volume.channels == 1 || left == PA_VOLUME_MUTED ? mono : left;
        const pa_volume_t r = sink.volume.channels == 1 || right == PA_VOLUME_MUTED ? mono : right;
        return std::uint32_t(channelWordFromServer(l)) | std::uint32_t(channelWordFromServer(r)) << 16;
    }

    void setVolume(DeviceKind kind, int id, std::uint32_t word) override
    {
        if (!supportsVolume(kind, id))
            return;
        const std::string& name = sinks_[static_cast<size_t>(id)];
        LoopLock loopLock(client_.loop());
        pa_cvolume volume{};
        {
            std::lock_guard lock(mutex_);
            SinkState& sink = state_[name];
            if (sink.volume.channels == 0)
                return;
            const pa_volume_t left = serverVolumeFromChannelWord(word & 0xFFFF);
            const pa_volume_t right = serverVolumeFromChannelWord(word >> 16);
            volume.channels = sink.volume.channels;
            for (unsigned i = 0; i < volume.channels; ++i) {
                const pa_channel_position_t position = sink.map.map[i];
                volume.values[i] = isLeft(position)    ? left
                                   : isRight(position) ? right
                                                                            : (left + right) / 2;
            }
            // Read back at once as written, before the server's event comes.
            sink.volume = volume;
        }
        if (pa_operation* op =
                pa_context_set_sink_volume_by_name(client_.context(), name.c_str(), &volume, nullptr, nullptr))
            pa_operation_unref(op);
    }

private:
    // Lists the sinks, the default first, and follows their changes.
    // Called locked.
    void discover()
    {
        const std::string defaultSink = client_.serverInfo().defaultSink;
        std::vector<std::pair<std::uint32_t, std::string>> found;
        listing_ = &found;
        client_.wait(pa_context_get_sink_info_list(client_.context(), &PulseVolumeDevices::onSinkInfo, this));
        listing_ = nullptr;
        std::sort(found.begin(), found.end());
        for (const auto& [index, name] : found)
            if (name == defaultSink)
                sinks_.push_back(name);
        for (const auto& [index, name] : found)
            if (name != defaultSink)
                sinks_.push_back(name);

        pa_context_set_subscribe_callback(client_.context(), &PulseVolumeDevices::onEvent, this);
        if (pa_operation* op = pa_context_subscribe(client_.context(), PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr))
            pa_operation_unref(op);
    }

    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        auto* self = static_cast<PulseVolumeDevices*>(data);
        if (eol || !info) {
            pa_threaded_mainloop_signal(self->client_.loop(), 0);
            return;
        }
        {
            std::lock_guard lock(self->mutex_);
            self->state_[info->name] = SinkState{info->volume, info->channel_map};
        }
        if (self->listing_)
            self->listing_->emplace_back(info->index, info->name);
    }

    // A sink changed: read its volume anew.
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* data)
    {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK ||
            (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE)
            return;
        if (pa_operation* op = pa_context_get_sink_info_by_index(context, index, &PulseVolumeDevices::onSinkInfo, data))
            pa_operation_unref(op);
    }

    // The wave-output devices by identifier, fixed at discovery.
    std::vector<std::string> sinks_;
    std::vector<std::pair<std::uint32_t, std::string>>* listing_ = nullptr;
    std::mutex mutex_;
    std::map<std::string, SinkState> state_;
    // Last, so that its thread stops before the state it writes goes.
    PulseClient client_;
};

}  // namespace

std::unique_ptr<VolumeDevices> createPulseVolumeDevices()
{
    return std::make_unique<PulseVolumeDevices>();
}

}  // namespace mixer
