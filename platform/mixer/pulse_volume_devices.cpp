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

// A connection that does not become ready in this time is given up.
constexpr pa_usec_t kConnectTimeoutUs = 3 * PA_USEC_PER_SEC;
// The pause before the next attempt after a failed or lost connection.
constexpr pa_usec_t kRetryUs = PA_USEC_PER_SEC;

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

// The sinks of the sound server, kept on the connection's own thread: the
// connection is made there, given up after kConnectTimeoutUs when the server
// does not answer, and made again kRetryUs after it fails or is lost. The
// user-interface thread only reads the last known state (under mutex_) and
// takes the loop's lock for the moment it sends a new volume, so no call
// waits on the server.
//
// Lock order: the loop's lock, then mutex_. Every callback that carries
// `this` is cleared, and every pending operation cancelled, in dropContext()
// or after the loop's thread has stopped.
class PulseVolumeDevices : public VolumeDevices {
public:
    PulseVolumeDevices() : loop_(pa_threaded_mainloop_new()), api_(pa_threaded_mainloop_get_api(loop_))
    {
        LoopLock lock(loop_);
        connectContext();
        pa_threaded_mainloop_start(loop_);
    }

    ~PulseVolumeDevices() override
    {
        // From here on no callback runs.
        pa_threaded_mainloop_stop(loop_);
        {
            LoopLock lock(loop_);
            if (timer_)
                api_->time_free(timer_);
            dropContext();
        }
        pa_threaded_mainloop_free(loop_);
    }

    int deviceCount(DeviceKind kind) override
    {
        std::lock_guard lock(mutex_);
        return kind == DeviceKind::Wave ? static_cast<int>(sinks_.size()) : 0;
    }

    bool supportsVolume(DeviceKind kind, int id) override { return id >= 0 && id < deviceCount(kind); }

    std::uint32_t volume(DeviceKind kind, int id) override
    {
        std::lock_guard lock(mutex_);
        if (kind != DeviceKind::Wave || id < 0 || id >= static_cast<int>(sinks_.size()))
            return 0;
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
        LoopLock loopLock(loop_);
        if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY)
            return;
        std::string name;
        pa_cvolume volume{};
        {
            std::lock_guard lock(mutex_);
            if (kind != DeviceKind::Wave || id < 0 || id >= static_cast<int>(sinks_.size()))
                return;
            name = sinks_[static_cast<size_t>(id)];
            SinkState& sink = state_[name];
            if (sink.volume.channels == 0)
                return;
            const pa_volume_t left = serverVolumeFromChannelWord(word & 0xFFFF);
            const pa_volume_t right = serverVolumeFromChannelWord(word >> 16);
            volume.channels = sink.volume.channels;
            for (unsigned i = 0; i < volume.channels; ++i) {
                const pa_channel_position_t position = sink.map.map[i];
                volume.values[i] = isLeft(position) ? left : isRight(position) ? right : (left + right) / 2;
            }
            // Read back at once as written, before the server's event comes.
            sink.volume = volume;
        }
        if (pa_operation* op = pa_context_set_sink_volume_by_name(context_, name.c_str(), &volume, nullptr, nullptr))
            pa_operation_unref(op);
    }

private:
    // All below run with the loop locked.

    void connectContext()
    {
        context_ = pa_context_new(api_, "Ezgilik");
        pa_context_set_state_callback(context_, &PulseVolumeDevices::onState, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            retryLater(kRetryUs);
            return;
        }
        // A server that accepts and never answers is given up.
        retryLater(kConnectTimeoutUs);
    }

    // Forgets the connection and everything learnt through it.
    void dropContext()
    {
        for (pa_operation* op : pending_) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        pending_.clear();
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        listing_.clear();
        forgetSinks();
    }

    // Until a connection lists them again, there are no devices.
    void forgetSinks()
    {
        std::lock_guard lock(mutex_);
        sinks_.clear();
        state_.clear();
    }

    // After `delay`, the connection is dropped and made anew; the timer is
    // cancelled when the connection becomes ready first.
    void retryLater(pa_usec_t delay)
    {
        timeval when{};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, delay);
        if (timer_) {
            api_->time_restart(timer_, &when);
            return;
        }
        timer_ = api_->time_new(
            api_, &when,
            [](pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data) {
                auto* self = static_cast<PulseVolumeDevices*>(data);
                api->time_free(event);
                self->timer_ = nullptr;
                // Not from inside the context's own callback: the context
                // may be freed here.
                self->dropContext();
                self->connectContext();
            },
            this);
    }

    void cancelRetry()
    {
        if (timer_) {
            api_->time_free(timer_);
            timer_ = nullptr;
        }
    }

    // Keeps an operation whose callback carries `this`, so it can be
    // cancelled; forgets those that are done.
    void track(pa_operation* op)
    {
        if (!op)
            return;
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [](pa_operation* p) {
                                          if (pa_operation_get_state(p) == PA_OPERATION_RUNNING)
                                              return false;
                                          pa_operation_unref(p);
                                          return true;
                                      }),
                       pending_.end());
        pending_.push_back(op);
    }

    static void onState(pa_context* context, void* data)
    {
        auto* self = static_cast<PulseVolumeDevices*>(data);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) {
            self->cancelRetry();
            // Changes are followed from before the listing, so none made
            // meanwhile is missed.
            pa_context_set_subscribe_callback(context, &PulseVolumeDevices::onEvent, self);
            if (pa_operation* op = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr))
                pa_operation_unref(op);
            self->track(pa_context_get_server_info(context, &PulseVolumeDevices::onServerInfo, self));
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            self->forgetSinks();
            self->retryLater(kRetryUs);
        }
    }

    static void onServerInfo(pa_context* context, const pa_server_info* info, void* data)
    {
        auto* self = static_cast<PulseVolumeDevices*>(data);
        self->defaultSink_ = info && info->default_sink_name ? info->default_sink_name : "";
        self->listing_.clear();
        self->track(pa_context_get_sink_info_list(context, &PulseVolumeDevices::onSinkListed, self));
    }

    // The sinks, the default first, as they are now.
    static void onSinkListed(pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        auto* self = static_cast<PulseVolumeDevices*>(data);
        if (!eol && info) {
            self->listing_.emplace_back(info->index, info->name);
            std::lock_guard lock(self->mutex_);
            self->state_[info->name] = SinkState{info->volume, info->channel_map};
            return;
        }
        std::sort(self->listing_.begin(), self->listing_.end());
        std::vector<std::string> sinks;
        for (const auto& [index, name] : self->listing_)
            if (name == self->defaultSink_)
                sinks.push_back(name);
        for (const auto& [index, name] : self->listing_)
            if (name != self->defaultSink_)
                sinks.push_back(name);
        self->listing_.clear();
        std::lock_guard lock(self->mutex_);
        self->sinks_ = std::move(sinks);
    }

    static void onSinkChanged(pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        if (eol || !info)
            return;
        auto* self = static_cast<PulseVolumeDevices*>(data);
        std::lock_guard lock(self->mutex_);
        self->state_[info->name] = SinkState{info->volume, info->channel_map};
    }

    // A sink changed: read its volume anew.
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* data)
    {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK ||
            (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE)
            return;
        auto* self = static_cast<PulseVolumeDevices*>(data);
        self->track(pa_context_get_sink_info_by_index(context, index, &PulseVolumeDevices::onSinkChanged, self));
    }

    pa_threaded_mainloop* loop_;
    pa_mainloop_api* api_;

    // Under the loop's lock.
    pa_context* context_ = nullptr;
    pa_time_event* timer_ = nullptr;
    std::vector<pa_operation*> pending_;
    std::string defaultSink_;
    std::vector<std::pair<std::uint32_t, std::string>> listing_;

    // Under mutex_: the wave-output devices by identifier, and their state.
    std::mutex mutex_;
    std::vector<std::string> sinks_;
    std::map<std::string, SinkState> state_;
};

}  // namespace

std::unique_ptr<VolumeDevices> createPulseVolumeDevices()
{
    return std::make_unique<PulseVolumeDevices>();
}

}  // namespace mixer
