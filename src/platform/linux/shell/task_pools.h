#pragma once
// The shell's task pools: a fixed pool of worker threads for short tasks, and blocking
// tasks that each get a thread of their own for as long as they run. Both are stopped by
// the shell when it ends, after it has cancelled its long tasks: every thread they
// started is joined, and no queued task outlives them.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavik::shell {

class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Dropped once the pool has stopped.
  void spawn(std::function<void()> task);
  // Refuses new tasks, destroys the queued ones that have not started (on the calling
  // thread) and joins the workers once their running tasks have ended.
  void stop();

 private:
  // Shared with the workers, so that one whose task released the pool still finds it.
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopped = false;
  };
  static void work(const std::shared_ptr<Queue>& queue);

  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  std::vector<std::thread> workers_;
};

class BlockingTasks {
 public:
  BlockingTasks() = default;
  ~BlockingTasks();
  BlockingTasks(const BlockingTasks&) = delete;
  BlockingTasks& operator=(const BlockingTasks&) = delete;

  // The future is ready when the task has ended; once stopped, it reports a broken
  // promise at once and the task is not run.
  std::future<void> spawn(std::function<void()> task);
  // Refuses new tasks and joins the thread of every task started. A blocking task must
  // have been cancelled by its owner before this is called.
  void stop();

 private:
  struct Runner {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  // Joins the threads whose task has ended, so that a long run does not pile them up.
  void join_ended_locked();

  std::mutex mutex_;
  bool stopped_ = false;
  std::list<Runner> runners_;
};

}  // namespace tavik::shell
