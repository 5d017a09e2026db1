#include "platform/linux/shell/task_pools.h"

#include <boost/asio/post.hpp>

#include <cstdio>
#include <exception>
#include <thread>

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

}  // namespace

TaskPool::TaskPool(std::size_t threads) : pool_(threads) {}

TaskPool::~TaskPool() { stop(); }

void TaskPool::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  boost::asio::post(pool_, [task = std::move(task)] { run_guarded(task, "task"); });
}

void TaskPool::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  pool_.stop();
  pool_.join();
}

BlockingTasks::BlockingTasks() : state_(std::make_shared<State>()) {}

BlockingTasks::~BlockingTasks() { stop(std::chrono::milliseconds(0)); }

std::future<void> BlockingTasks::spawn(std::function<void()> task) {
  std::packaged_task<void()> packaged(std::move(task));
  auto future = packaged.get_future();
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) return future;  // broken promise: the shell has ended
    ++state_->running;
  }
  std::thread([state = state_, packaged = std::move(packaged)]() mutable {
    packaged();  // an exception is stored in the future
    std::lock_guard lock(state->mutex);
    if (--state->running == 0) state->idle.notify_all();
  }).detach();
  return future;
}

void BlockingTasks::stop(std::chrono::milliseconds grace) {
  std::unique_lock lock(state_->mutex);
  state_->stopped = true;
  state_->idle.wait_for(lock, grace, [&] { return state_->running == 0; });
}

}  // namespace tavik::shell
