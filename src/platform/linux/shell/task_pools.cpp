#include "platform/linux/shell/task_pools.h"

#include <cstdio>
#include <exception>

#include "util/thread_names.h"

namespace tavik::shell {
namespace {

void run_guarded(const std::function<void()>& task, const char* what) {
  try {
    task();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s failed: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s failed\n", what);
  }
}

// A pool released by one of its own tasks cannot wait for the thread that runs it; that
// thread touches only what it shares with the pool and ends right after the task.
void join_unless_current(std::thread& thread) {
  if (thread.get_id() == std::this_thread::get_id()) thread.detach();
  else thread.join();
}

}  // namespace

TaskPool::TaskPool(std::size_t threads) {
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([queue = queue_] { work(queue); });
}

TaskPool::~TaskPool() { stop(); }

void TaskPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    if (queue_->stopped) return;
    queue_->tasks.push_back(std::move(task));
  }
  queue_->wake.notify_one();
}

void TaskPool::work(const std::shared_ptr<Queue>& queue) {
  name_this_thread("pool");
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue->mutex);
      queue->wake.wait(lock, [&] { return queue->stopped || !queue->tasks.empty(); });
      if (queue->stopped) return;
      task = std::move(queue->tasks.front());
      queue->tasks.pop_front();
    }
    run_guarded(task, "task");
  }
}

void TaskPool::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopped = true;
    dropped.swap(queue_->tasks);
  }
  queue_->wake.notify_all();
  // What the queued tasks hold (the shell among it) is released here, not by a worker.
  dropped.clear();
  for (auto& worker : workers_) join_unless_current(worker);
  workers_.clear();
}

BlockingTasks::~BlockingTasks() { stop(); }

std::future<void> BlockingTasks::spawn(std::function<void()> task) {
  std::packaged_task<void()> packaged(std::move(task));
  auto future = packaged.get_future();
  std::lock_guard lock(mutex_);
  if (stopped_) return future;  // broken promise once `packaged` goes: the shell has ended
  join_ended_locked();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([packaged = std::move(packaged), ended]() mutable {
    name_this_thread("blocking");
    packaged();  // an exception is stored in the future
    // Releases what the task holds before the thread counts as ended.
    packaged = {};
    ended->store(true);
  });
  runners_.push_back(Runner{std::move(thread), std::move(ended)});
  return future;
}

void BlockingTasks::join_ended_locked() {
  for (auto it = runners_.begin(); it != runners_.end();) {
    if (!it->ended->load()) {
      ++it;
      continue;
    }
    it->thread.join();  // it is past its task: the wait is for its last instructions
    it = runners_.erase(it);
  }
}

void BlockingTasks::stop() {
  std::list<Runner> running;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    running.swap(runners_);
  }
  for (auto& runner : running) join_unless_current(runner.thread);
}

}  // namespace tavik::shell
