/*
 * Holds a capture's first fault under a mutex and ignores later reports. The listener is moved out
 * under the lock but called after it is released, so it runs on the reporting thread and may read
 * description() without deadlocking.
 */
#include "audio/capture_fault.h"

#include <utility>

namespace tavik::audio {

void CaptureFault::report(const std::string& description) {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    if (description_) return;
    description_ = description;
    listener = std::move(listener_);
  }
  if (listener) listener();
}

void CaptureFault::on_report(std::function<void()> listener) {
  {
    std::lock_guard lock(mutex_);
    if (!description_) {
      listener_ = std::move(listener);
      return;
    }
  }
  if (listener) listener();
}

std::optional<std::string> CaptureFault::description() const {
  std::lock_guard lock(mutex_);
  return description_;
}

}  // namespace tavik::audio
