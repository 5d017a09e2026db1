#include "lib/serial_queue.h"

#include <exception>
#include <string>

#include "util/console.h"

namespace tavik {

// Held by the draining task: a task that is destroyed without having run gives up the
// queue's jobs.
class SerialQueue::DrainTicket {
 public:
  explicit DrainTicket(std::shared_ptr<SerialQueue> queue) : queue_(std::move(queue)) {}
  ~DrainTicket() {
    if (!ran_) queue_->drop_jobs();
  }
  DrainTicket(const DrainTicket&) = delete;
  DrainTicket& operator=(const DrainTicket&) = delete;

  void drain() {
    ran_ = true;
    queue_->drain();
  }

 private:
  std::shared_ptr<SerialQueue> queue_;
  bool ran_ = false;
};

void SerialQueue::post(const std::shared_ptr<platform::ShellHandle>& shell, std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (draining_) return;
    draining_ = true;
  }
  shell->spawn([ticket = std::make_shared<DrainTicket>(shared_from_this())] { ticket->drain(); });
}

void SerialQueue::drop_jobs() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(jobs_);
    draining_ = false;
  }
  // Released outside the lock: a job's captures may answer requests as they go.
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
