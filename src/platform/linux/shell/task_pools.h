#pragma once
// The shell's task pools: a fixed pool of worker threads for short tasks, and blocking
// tasks that each get a thread of their own for as long as they run.

#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace tavik::shell {

class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> task);
  // Waits for running tasks to end; queued tasks that have not started are dropped.
  void stop();

 private:
  boost::asio::thread_pool pool_;
  std::mutex mutex_;
  bool stopped_ = false;
};

class BlockingTasks {
 public:
  BlockingTasks();
  ~BlockingTasks();
  BlockingTasks(const BlockingTasks&) = delete;
  BlockingTasks& operator=(const BlockingTasks&) = delete;

  std::future<void> spawn(std::function<void()> task);
  // Waits up to `grace` for running tasks; any still running are left to end with the
  // process (they own everything they use).
  void stop(std::chrono::milliseconds grace);

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t running = 0;
    bool stopped = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace tavik::shell
