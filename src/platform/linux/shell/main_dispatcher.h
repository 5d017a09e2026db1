#pragma once
// Work for the main thread's event loop, run strictly in the order posted, from any
// thread. `call` runs a function there and waits for its result (directly when already
// on the main thread, so it never deadlocks on itself).

#include <glib.h>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "util/result.h"

namespace tavik::shell {

class MainDispatcher : public std::enable_shared_from_this<MainDispatcher> {
 public:
  struct Token {
   private:
    Token() = default;
    friend class MainDispatcher;
  };
  // Must be created on the thread that runs the default main context.
  static std::shared_ptr<MainDispatcher> create();
  explicit MainDispatcher(Token);
  ~MainDispatcher();
  MainDispatcher(const MainDispatcher&) = delete;
  MainDispatcher& operator=(const MainDispatcher&) = delete;

  bool is_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Queues `work`; false (and `work` is dropped) once the dispatcher is closed.
  bool post(std::function<void()> work);

  // Runs `work` on the main thread and returns its result.
  template <class T>
  Result<T> call(std::function<Result<T>()> work) {
    if (is_main_thread()) return work();
    auto promise = std::make_shared<std::promise<Result<T>>>();
    auto future = promise->get_future();
    // Only the queued work holds the promise, so dropping it breaks the promise.
    const bool queued = post([promise = std::move(promise), work = std::move(work)]() mutable {
      promise->set_value(work());
    });
    if (!queued) return make_error("the event loop is not running");
    try {
      return future.get();
    } catch (const std::future_error&) {
      return make_error("the event loop ended before the operation ran");
    }
  }

  // Drops queued work and refuses new work. Call on the main thread.
  void close();

 private:
  static gboolean on_idle(gpointer self);
  gboolean run_some();

  std::thread::id main_thread_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool closed_ = false;
  guint source_id_ = 0;
  // Keeps us alive while an idle source points at us.
  std::shared_ptr<MainDispatcher> scheduled_self_;
};

}  // namespace tavik::shell
