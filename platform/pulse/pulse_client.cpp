/*
 * Runs a PulseAudio context on a threaded main loop and turns its callbacks into blocking calls
 * with a deadline. Callbacks run on the loop's thread and signal the loop; the calling thread,
 * holding the loop's lock, sleeps in waitUntil() and tests its condition again at each wake-up.
 * connect() starts that thread, so it must come before the other waits. wait() applies waitUntil()
 * to one operation, and defaultRate() is a query built on wait().
 */
#include "platform/pulse/pulse_client.h"

#include <algorithm>
#include <memory>

pa_context* newApplicationContext(pa_mainloop_api* api)
{
    std::unique_ptr<pa_proplist, decltype(&pa_proplist_free)> properties(pa_proplist_new(), &pa_proplist_free);
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_NAME, "Ezgilik");
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_ID, EZGILIK_APP_ID);
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_ICON_NAME, EZGILIK_APP_ID);
    return pa_context_new_with_proplist(api, "Ezgilik", properties.get());
}

PulseClient::PulseClient()
    : loop_(pa_threaded_mainloop_new()), context_(newApplicationContext(pa_threaded_mainloop_get_api(loop_)))
{
    // A change of the connection's state wakes the waiting thread; without this connect() would
    // notice the server's answer only at its deadline.
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        loop_);
}

PulseClient::~PulseClient()
{
    // Stopping waits for the loop's thread to end, so the lock must not be held here. Afterwards
    // no callback can run beside the teardown, and the remaining calls need no lock.
    pa_threaded_mainloop_stop(loop_);
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
}

QString PulseClient::connect(Clock::time_point deadline)
{
    // The loop's thread does not run yet, so the context is used here without the lock.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return lastError();
    if (pa_threaded_mainloop_start(loop_) < 0)
        return QStringLiteral("iş parçacığı başlatılamadı");
    LoopLock lock(loop_);
    const bool settled = waitUntil(
        [this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        deadline);
    if (!settled)
        return QStringLiteral("yanıt yok");
    return pa_context_get_state(context_) == PA_CONTEXT_READY ? QString() : lastError();
}

bool PulseClient::ready()
{
    LoopLock lock(loop_);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

QString PulseClient::lastError() const
{
    return QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
}

bool PulseClient::waitUntil(const std::function<bool()>& done, Clock::time_point deadline)
{
    struct Deadline {
        pa_threaded_mainloop* loop;
        bool passed = false;
    } state{loop_};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    // The timer takes wall-clock time while the deadline is on the steady clock, so the time left
    // is added to the present. A deadline already past counts as 0 left; a negative count would
    // become a huge unsigned one.
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(std::max<std::int64_t>(left.count(), 0)));
    pa_time_event* timer = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
            auto* d = static_cast<Deadline*>(data);
            d->passed = true;
            pa_threaded_mainloop_signal(d->loop, 0);
        },
        &state);
    // Tested before the first sleep, because a condition that already holds may bring no further
    // signal. The wait releases the lock while it sleeps, which lets the callbacks run.
    bool held = done();
    while (!held && !state.passed) {
        pa_threaded_mainloop_wait(loop_);
        held = done();
    }
    // Freed before `state` goes out of scope: the timer cannot fire on it.
    api->time_free(timer);
    return held;
}

bool PulseClient::wait(pa_operation* operation, Clock::time_point deadline)
{
    if (!operation)
        return false;
    // A cancelled operation is no longer running either, so true means that it ended, not that it
    // succeeded.
    const bool done =
        waitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, deadline);
    if (!done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

std::optional<int> PulseClient::defaultRate(Clock::time_point deadline)
{
    struct Query {
        pa_threaded_mainloop* loop;
        int rate = 44100;
    } query{loop_};
    const bool answered = wait(pa_context_get_server_info(
                                   context_,
                                   [](pa_context*, const pa_server_info* info, void* data) {
                                       auto* q = static_cast<Query*>(data);
                                       // `info` is null when the query failed; the rate then stays
                                       // 44100.
                                       if (info && info->sample_spec.rate > 0)
                                           q->rate = static_cast<int>(info->sample_spec.rate);
                                       pa_threaded_mainloop_signal(q->loop, 0);
                                   },
                                   &query),
                               deadline);
    if (!answered)
        return std::nullopt;
    return query.rate;
}
