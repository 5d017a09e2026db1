#include "lib/serial_queue.h"

#include <exception>
#include <string>

#include "util/console.h"

namespace tavik {

void SerialQueue::post(const std::shared_ptr<platform::ShellHandle>& shell, std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (draining_) return;
    draining_ = true;
  }
  shell->spawn([self = shared_from_this()] { self->drain(); });
}

void SerialQueue::drain() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) {
        draining_ = false;
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Jobs answer their own requests; one that throws must not stop the ones behind it.
    try {
      job();
    } catch (const std::exception& e) {
      print_stderr_line(std::string("queued task failed: ") + e.what());
    } catch (...) {
      print_stderr_line("queued task failed");
    }
  }
}

}  // namespace tavik
