#include "platform/mixer/pulse_volume_devices.h"

#include "platform/pulse/pulse_client.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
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
constexpr pa_usec_t kRetryUs = PA_USEC_PER_SEC / 2;
// How long the server may name no default sink while it has sinks. After
// the default sink is removed, PipeWire's PulseAudio service can keep
// naming none on one connection for good, while a new connection sees the
// default the session manager picked.
constexpr pa_usec_t kNoDefaultGraceUs = PA_USEC_PER_SEC / 2;
// How long a local write stands against answers that do not show it.
constexpr pa_usec_t kConfirmUs = PA_USEC_PER_SEC / 4;
// How far a server may round a written channel volume (0.1 %).
constexpr std::int64_t kRoundingSlack = PA_VOLUME_NORM / 1000;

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

// The sink that serves as the wave-output device: the server's default.
struct BoundSink {
    std::uint32_t index = PA_INVALID_INDEX;
    pa_cvolume volume{};
    pa_channel_map map{};
};

// The sound server's default sink as the one wave-output device, kept on
// the connection's own thread: the connection is made there, given up after
// kConnectTimeoutUs when the server does not answer, and made again kRetryUs
// after it fails or is lost. The default sink is looked up again whenever
// the server's default, or a sink, is added, removed or changed, so the
// device is always the sink that plays (headphones plugged in, a USB card,
// HDMI, Bluetooth); a connection that keeps naming no default while the
// server lists sinks is made anew. The user-interface thread only reads the
// last known state (under mutex_) and takes the loop's lock for the moment
// it sends a new volume, so no call waits on the server.
//
// A local write stands until the server's answers show it: an answer that
// still shows the volume from before (asked for before the write, or
// answered before the server applied it, as PipeWire does a moment later)
// is passed over, so it can never put the old volume back. If the server
// never shows the written volume (another program changed it meanwhile, or
// the server rounds it), its own word is taken kConfirmUs after the write.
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
            stopTimer(retry_);
            dropContext();
        }
        pa_threaded_mainloop_free(loop_);
    }

    int deviceCount(DeviceKind kind) override
    {
        std::lock_guard lock(mutex_);
        return kind == DeviceKind::Wave && bound_ ? 1 : 0;
    }

    bool supportsVolume(DeviceKind kind, int id) override { return id >= 0 && id < deviceCount(kind); }

    std::uint32_t volume(DeviceKind kind, int id) override
    {
        std::lock_guard lock(mutex_);
        if (kind != DeviceKind::Wave || id != 0 || !bound_ || bound_->volume.channels == 0)
            return 0;
        const BoundSink& sink = *bound_;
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
        if (kind != DeviceKind::Wave || id != 0 || !context_ || pa_context_get_state(context_) != PA_CONTEXT_READY)
            return;
        std::uint32_t index = PA_INVALID_INDEX;
        pa_cvolume volume{};
        {
            std::lock_guard lock(mutex_);
            if (!bound_ || bound_->volume.channels == 0)
                return;
            BoundSink& sink = *bound_;
            const pa_volume_t left = serverVolumeFromChannelWord(word & 0xFFFF);
            const pa_volume_t right = serverVolumeFromChannelWord(word >> 16);
            volume.channels = sink.volume.channels;
            for (unsigned i = 0; i < volume.channels; ++i) {
                const pa_channel_position_t position = sink.map.map[i];
                volume.values[i] = isLeft(position) ? left : isRight(position) ? right : (left + right) / 2;
            }
            // Read back at once as written, before the server's event comes.
            sink.volume = volume;
            index = sink.index;
        }
        unconfirmed_ = volume;
        setTimer(confirm_, kConfirmUs);
        if (pa_operation* op = pa_context_set_sink_volume_by_index(context_, index, &volume, nullptr, nullptr))
            pa_operation_unref(op);
    }

private:
    // A one-shot timer of the loop's, and what it runs.
    struct Timer {
        PulseVolumeDevices* owner;
        void (PulseVolumeDevices::*run)();
        pa_time_event* event = nullptr;
    };

    // All below run with the loop locked.

    void connectContext()
    {
        context_ = newApplicationContext(api_);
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
        stopTimer(confirm_);
        stopTimer(noDefault_);
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        unbind();
    }

    // Until a look-up finds a default sink again, there is no device.
    void unbind()
    {
        boundIndex_ = PA_INVALID_INDEX;
        unconfirmed_.reset();
        std::lock_guard lock(mutex_);
        bound_.reset();
    }

    // After `delay`, the connection is dropped and made anew; the timer is
    // stopped when the connection becomes ready first.
    void retryLater(pa_usec_t delay) { setTimer(retry_, delay); }

    // Not from inside the context's own callback: the context may be freed
    // here.
    void reconnect()
    {
        dropContext();
        connectContext();
    }

    // The server's own word is taken again, and asked for.
    void confirmationOverdue()
    {
        unconfirmed_.reset();
        lookUpDefaultSink();
    }

    // Runs the timer's method once, `delay` from now; a timer already set
    // is moved to the new time.
    void setTimer(Timer& timer, pa_usec_t delay)
    {
        timeval when{};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, delay);
        if (timer.event) {
            api_->time_restart(timer.event, &when);
            return;
        }
        timer.event = api_->time_new(
            api_, &when,
            [](pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data) {
                auto* fired = static_cast<Timer*>(data);
                api->time_free(event);
                fired->event = nullptr;
                (fired->owner->*fired->run)();
            },
            &timer);
    }

    void stopTimer(Timer& timer)
    {
        if (timer.event) {
            api_->time_free(timer.event);
            timer.event = nullptr;
        }
    }

    // The server has named no default sink for kNoDefaultGraceUs: if it
    // lists any sink, this connection's view is stale and a new one is made.
    // With no sink at all, the event of the next one is waited for.
    void listSinksWithoutDefault()
    {
        keepPending(pa_context_get_sink_info_list(context_, &PulseVolumeDevices::onSinkListed, this));
    }

    static void onSinkListed(pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        auto* self = static_cast<PulseVolumeDevices*>(data);
        if (eol == 0 && info && self->boundIndex_ == PA_INVALID_INDEX)
            self->retryLater(0);
    }

    // Asks for the default sink as it is now.
    void lookUpDefaultSink()
    {
        keepPending(
            pa_context_get_sink_info_by_name(context_, "@DEFAULT_SINK@", &PulseVolumeDevices::onDefaultSink, this));
    }

    // Operations are kept, so they can be cancelled; those that are done
    // are forgotten.
    void keepPending(pa_operation* op)
    {
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [](pa_operation* pending) {
                                          if (pa_operation_get_state(pending) == PA_OPERATION_RUNNING)
                                              return false;
                                          pa_operation_unref(pending);
                                          return true;
                                      }),
                       pending_.end());
        if (op)
            pending_.push_back(op);
    }

    static void onState(pa_context* context, void* data)
    {
        auto* self = static_cast<PulseVolumeDevices*>(data);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) {
            self->stopTimer(self->retry_);
            // Changes are followed from before the look-up, so none made
            // meanwhile is missed.
            pa_context_set_subscribe_callback(context, &PulseVolumeDevices::onEvent, self);
            const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr))
                pa_operation_unref(op);
            self->lookUpDefaultSink();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            self->unbind();
            self->retryLater(kRetryUs);
        }
    }

    // The default sink as the server names it now; an error means there is
    // none.
    static void onDefaultSink(pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        auto* self = static_cast<PulseVolumeDevices*>(data);
        if (eol > 0)
            return;
        if (eol < 0 || !info) {
            self->unbind();
            self->setTimer(self->noDefault_, kNoDefaultGraceUs);
            return;
        }
        self->stopTimer(self->noDefault_);
        if (info->index == self->boundIndex_ && self->unconfirmed_) {
            if (!showsVolume(info->volume, *self->unconfirmed_))
                return;
            self->unconfirmed_.reset();
            self->stopTimer(self->confirm_);
        }
        if (info->index != self->boundIndex_)
            self->unconfirmed_.reset();
        self->boundIndex_ = info->index;
        std::lock_guard lock(self->mutex_);
        self->bound_ = BoundSink{info->index, info->volume, info->channel_map};
    }

    // True when the server's volume is the one written, but for the
    // server's rounding.
    static bool showsVolume(const pa_cvolume& server, const pa_cvolume& written)
    {
        if (server.channels != written.channels)
            return false;
        for (unsigned i = 0; i < server.channels; ++i)
            if (std::abs(std::int64_t(server.values[i]) - std::int64_t(written.values[i])) > kRoundingSlack)
                return false;
        return true;
    }

    // The default may have moved, a sink come or gone, or the bound sink's
    // volume changed: look the default sink up again. Changes of other sinks
    // do not matter.
    static void onEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* data)
    {
        auto* self = static_cast<PulseVolumeDevices*>(data);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto change = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK && change == PA_SUBSCRIPTION_EVENT_CHANGE &&
            index != self->boundIndex_ && self->boundIndex_ != PA_INVALID_INDEX)
            return;
        self->lookUpDefaultSink();
    }

    pa_threaded_mainloop* loop_;
    pa_mainloop_api* api_;

    // Under the loop's lock.
    pa_context* context_ = nullptr;
    Timer retry_{this, &PulseVolumeDevices::reconnect};
    // Set by a local write: see confirmationOverdue().
    Timer confirm_{this, &PulseVolumeDevices::confirmationOverdue};
    // Set while the server names no default sink.
    Timer noDefault_{this, &PulseVolumeDevices::listSinksWithoutDefault};
    std::vector<pa_operation*> pending_;
    std::uint32_t boundIndex_ = PA_INVALID_INDEX;
    // The last local write, until an answer shows it or kConfirmUs passes.
    std::optional<pa_cvolume> unconfirmed_;

    // Under mutex_: the wave-output device.
    std::mutex mutex_;
    std::optional<BoundSink> bound_;
};

}  // namespace

std::unique_ptr<VolumeDevices> createPulseVolumeDevices()
{
    return std::make_unique<PulseVolumeDevices>();
}

}  // namespace mixer
