#pragma once
// A wake-up that a capture thread can give a reader's run loop without waiting or taking
// a lock: an event counter the reader watches as a file descriptor.

#include "util/result.h"

namespace tavik::audio {

class WakeSignal {
 public:
  static Result<WakeSignal> make();
  ~WakeSignal();
  WakeSignal(WakeSignal&& other) noexcept;
  WakeSignal& operator=(WakeSignal&& other) noexcept;
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Makes the descriptor readable. Never waits.
  void notify() const;
  // Makes it unreadable again, after the reader has woken.
  void clear() const;
  // Readable while notified; owned by this signal.
  int descriptor() const { return fd_; }

 private:
  explicit WakeSignal(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace tavik::audio
