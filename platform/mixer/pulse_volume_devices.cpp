#include "platform/mixer/pulse_volume_devices.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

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

constexpr pa_usec_t kConnectTimeoutUs = 3 * PA_USEC_PER_SEC;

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
        loop_ = pa_threaded_mainloop_new();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Ezgilik");
        pa_context_set_state_callback(context_, &PulseVolumeDevices::onContextState, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop_) < 0)
            return;
        pa_threaded_mainloop_lock(loop_);
        if (waitUntilReady())
            discover();
        pa_threaded_mainloop_unlock(loop_);
    }

    ~PulseVolumeDevices() override
    {
        pa_threaded_mainloop_stop(loop_);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_threaded_mainloop_free(loop_);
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
        pa_threaded_mainloop_lock(loop_);
        pa_cvolume volume{};
        {
            std::lock_guard lock(mutex_);
            SinkState& sink = state_[name];
            if (sink.volume.channels == 0) {
                pa_threaded_mainloop_unlock(loop_);
                return;
            }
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
        if (pa_operation* op = pa_context_set_sink_volume_by_name(context_, name.c_str(), &volume, nullptr, nullptr))
            pa_operation_unref(op);
        pa_threaded_mainloop_unlock(loop_);
    }

private:
    // Called locked.
    bool waitUntilReady()
    {
        struct Deadline {
            pa_threaded_mainloop* loop;
            bool passed = false;
        } deadline{loop_};
        pa_time_event* timer = pa_context_rttime_new(
            context_, pa_rtclock_now() + kConnectTimeoutUs,
            [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
                auto* d = static_cast<Deadline*>(data);
                d->passed = true;
                pa_threaded_mainloop_signal(d->loop, 0);
            },
            &deadline);
        bool ready = false;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || deadline.passed)
                break;
            pa_threaded_mainloop_wait(loop_);
        }
        pa_threaded_mainloop_get_api(loop_)->time_free(timer);
        return ready;
    }

    // Lists the sinks, the default first, and follows their changes.
    // Called locked.
    void discover()
    {
        struct ServerQuery {
            pa_threaded_mainloop* loop;
            std::string defaultSink;
        } server{loop_, {}};
        wait(pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* query = static_cast<ServerQuery*>(data);
                if (info && info->default_sink_name)
                    query->defaultSink = info->default_sink_name;
                pa_threaded_mainloop_signal(query->loop, 0);
            },
            &server));
        const std::string& defaultSink = server.defaultSink;
        std::vector<std::pair<std::uint32_t, std::string>> found;
        listing_ = &found;
        wait(pa_context_get_sink_info_list(context_, &PulseVolumeDevices::onSinkInfo, this));
        listing_ = nullptr;
        std::sort(found.begin(), found.end());
        for (const auto& [index, name] : found)
            if (name == defaultSink)
                sinks_.push_back(name);
        for (const auto& [index, name] : found)
            if (name != defaultSink)
                sinks_.push_back(name);

        pa_context_set_subscribe_callback(context_, &PulseVolumeDevices::onEvent, this);
        if (pa_operation* op = pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // Waits, locked, for an operation whose callback signals the loop.
    void wait(pa_operation* op)
    {
        if (!op)
            return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop_);
        pa_operation_unref(op);
    }

    static void onContextState(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseVolumeDevices*>(self)->loop_, 0);
    }

    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        auto* self = static_cast<PulseVolumeDevices*>(data);
        if (eol || !info) {
            pa_threaded_mainloop_signal(self->loop_, 0);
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

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    // The wave-output devices by identifier, fixed at discovery.
    std::vector<std::string> sinks_;
    std::vector<std::pair<std::uint32_t, std::string>>* listing_ = nullptr;
    std::mutex mutex_;
    std::map<std::string, SinkState> state_;
};

}  // namespace

std::unique_ptr<VolumeDevices> createPulseVolumeDevices()
{
    return std::make_unique<PulseVolumeDevices>();
}

}  // namespace mixer
