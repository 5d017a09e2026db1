/*
 * Connects to a PulseAudio server through a threaded main loop and waits, within a deadline, for
 * the connection and for later operations. connect starts the loop thread, creates the context and
 * waits for READY. wait_locked is the shared wait: the caller holds the loop lock, and the state
 * and deadline callbacks wake it from the loop thread with pa_threaded_mainloop_signal.
 */
#include "platform/linux/audio/pulse_connection.h"

#include <memory>
#include <string>

#include "util/thread_names.h"

namespace tavik::platform::pulse {
namespace {

struct DeadlineTimer {
  pa_threaded_mainloop* loop;
  bool fired = false;
};

// Runs on the loop thread when the deadline passes; the signal wakes wait_locked, which then sees
// fired and stops waiting.
void on_deadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto* timer = static_cast<DeadlineTimer*>(userdata);
  timer->fired = true;
  pa_threaded_mainloop_signal(timer->loop, 0);
}

void on_context_state(pa_context*, void* userdata) {
  static_cast<const PulseConnection*>(userdata)->signal();
}

struct OperationUnref {
  void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};

}  // namespace

Result<std::shared_ptr<PulseConnection>> PulseConnection::open(const PulseHostOptions& options) {
  auto connection = std::make_shared<PulseConnection>(options.deadline);
  auto connected = connection->connect(options);
  if (!connected) return make_error(connected.error());
  return connection;
}

PulseConnection::PulseConnection(std::chrono::milliseconds deadline) : deadline_(deadline) {}

Result<void> PulseConnection::connect(const PulseHostOptions& options) {
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return make_error("cannot create the sound server's event loop");
  // Named as the core's own: it is started here and joined when the connection goes.
  pa_threaded_mainloop_set_name(loop_, core_thread_name("pulse").c_str());
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    return make_error("cannot start the sound server's event loop");
  }
  Lock held(loop_);
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), options.client_name.c_str());
  // Returns from here leave loop_ set, so the destructor still stops and frees the loop.
  if (!context_) return make_error("cannot create a sound server context");
  pa_context_set_state_callback(context_, on_context_state, this);
  const char* server = options.server ? options.server->c_str() : nullptr;
  // Never start a daemon of our own: no server means no devices.
  if (pa_context_connect(context_, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return make_error("cannot reach the sound server: " + last_error());
  }
  const bool ready = wait_locked([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; });
  if (ready) return {};
  // A state that is still good but not READY means the deadline passed, for example when the
  // server never answered.
  if (PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) return make_error(timeout_error());
  return make_error("cannot reach the sound server: " + last_error());
}

PulseConnection::~PulseConnection() {
  if (!loop_) return;
  {
    Lock held(loop_);
    if (context_) {
      // Cleared first, so no state callback reaches this object while it is being destroyed.
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
  }
  // Called after the lock is released; stopping joins the loop thread.
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::wait_locked(const std::function<bool()>& done) const {
  // The caller must hold the loop lock; pa_threaded_mainloop_wait releases it while sleeping and
  // takes it again before returning.
  if (done()) return true;
  DeadlineTimer timer{loop_};
  const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(deadline_).count();
  pa_time_event* event =
      pa_context_rttime_new(context_, pa_rtclock_now() + static_cast<pa_usec_t>(usec), on_deadline, &timer);
  // Without a timer, the answer comes from the current state alone rather than from an unbounded
  // wait.
  if (!event) return done();
  while (!done() && !timer.fired && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
    pa_threaded_mainloop_wait(loop_);
  }
  // Freed before returning, because the timer lives on this stack and on_deadline must not reach
  // it afterwards.
  pa_threaded_mainloop_get_api(loop_)->time_free(event);
  return done();
}

// done is set by the operation's own callback; success needs that flag, not just an operation that
// has stopped running.
Result<void> PulseConnection::finish_operation(pa_operation* operation, const bool& done) const {
  if (!operation) return make_error(last_error());
  std::unique_ptr<pa_operation, OperationUnref> held(operation);
  const bool finished = wait_locked([&] {
    return done || pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
  });
  if (finished && done) return {};
  const bool timed_out = pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
                         PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
  // Cancelled so the operation's callback does not run later.
  pa_operation_cancel(operation);
  return make_error(timed_out ? timeout_error() : last_error());
}

std::string PulseConnection::last_error() const {
  return context_ ? pa_strerror(pa_context_errno(context_)) : "no sound server context";
}

std::string PulseConnection::timeout_error() const {
  return "the sound server did not answer within " + std::to_string(deadline_.count()) + " ms";
}

}  // namespace tavik::platform::pulse
