#pragma once
// Runs jobs on the shell's task pool one after another, in the order they were posted.
// No job waits for a turn while holding a pool thread: the queue is drained by a single
// task at a time, so a small pool never deadlocks on it.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/shell.h"

namespace tavik {

class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
 public:
  // Queues `job`; it runs after every job posted before it has finished. When the pool
  // drops the task that would run it (the shell is ending), the queued jobs are dropped
  // too, so nothing they hold, the shell among it, is kept alive by the queue.
  void post(const std::shared_ptr<platform::ShellHandle>& shell, std::function<void()> job);

 private:
  class DrainTicket;
  void drain();
  void drop_jobs();

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  bool draining_ = false;
};

}  // namespace tavik
