#pragma once
// One connection to the sound server: a threaded main loop and a context. Every wait on
// the server has a deadline, so a hung or absent daemon gives an error, never a stuck
// caller.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/audio/pulse_host.h"
#include "util/result.h"

namespace tavik::platform::pulse {

class PulseConnection {
 public:
  // Holds the main loop's lock for a scope; callbacks run under the same lock.
  class Lock {
   public:
    explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  static Result<std::shared_ptr<PulseConnection>> open(const PulseHostOptions& options);

  explicit PulseConnection(std::chrono::milliseconds deadline);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  Lock lock() const { return Lock(loop_); }
  pa_context* context() const { return context_; }
  std::chrono::milliseconds deadline() const { return deadline_; }

  // Wakes a waiter; for callbacks on the loop thread.
  void signal() const { pa_threaded_mainloop_signal(loop_, 0); }

  // With the lock held: waits until `done()` holds, the context fails or the deadline
  // passes. Returns done().
  bool wait_locked(const std::function<bool()>& done) const;

  // With the lock held: waits for an operation whose callback sets `done` and signals.
  // A late operation is cancelled, so its callback never runs afterwards.
  Result<void> finish_operation(pa_operation* operation, const bool& done) const;

  // The context's last error in the server's words.
  std::string last_error() const;
  std::string timeout_error() const;

 private:
  Result<void> connect(const PulseHostOptions& options);

  std::chrono::milliseconds deadline_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace tavik::platform::pulse
