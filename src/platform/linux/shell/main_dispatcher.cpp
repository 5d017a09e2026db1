/*
 * Queues work from any thread for the default GLib main context and runs it there in the order
 * posted. post appends under the mutex and arms at most one idle source at a time, keeping its id
 * in source_id_ and a reference to the dispatcher in scheduled_self_ so the object outlives the
 * source. Each idle pass runs up to kBatch items outside the lock and then yields. An empty or
 * closed queue removes the source, and close empties the queue and removes any pending source.
 */
#include "platform/linux/shell/main_dispatcher.h"

#include <cstdio>
#include <exception>

namespace tavik::shell {
namespace {
// Enough to keep the queue moving without starving input and drawing.
constexpr int kBatch = 64;
}  // namespace

MainDispatcher::MainDispatcher(Token) : main_thread_(std::this_thread::get_id()) {}

std::shared_ptr<MainDispatcher> MainDispatcher::create() {
  return std::make_shared<MainDispatcher>(Token{});
}

MainDispatcher::~MainDispatcher() = default;

bool MainDispatcher::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  queue_.push_back(std::move(work));
  if (source_id_ == 0) {
    // shared_from_this needs a shared owner, which create always provides through the Token
    // constructor.
    scheduled_self_ = shared_from_this();
    source_id_ = g_idle_add_full(G_PRIORITY_DEFAULT, &MainDispatcher::on_idle, this, nullptr);
  }
  return true;
}

gboolean MainDispatcher::on_idle(gpointer self) {
  return static_cast<MainDispatcher*>(self)->run_some();
}

gboolean MainDispatcher::run_some() {
  std::shared_ptr<MainDispatcher> keep_alive;
  for (int i = 0; i < kBatch; ++i) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty() || closed_) {
        source_id_ = 0;
        // The self-reference moves into keep_alive, which is destroyed last at return, after the
        // lock and the work are released.
        keep_alive = std::move(scheduled_self_);
        return G_SOURCE_REMOVE;
      }
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "main-thread task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "main-thread task failed\n");
    }
  }
  return G_SOURCE_CONTINUE;
}

void MainDispatcher::close() {
  std::deque<std::function<void()>> dropped;
  std::shared_ptr<MainDispatcher> keep_alive;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
    if (source_id_ != 0) {
      g_source_remove(source_id_);
      source_id_ = 0;
      keep_alive = std::move(scheduled_self_);
    }
  }
  // `dropped` is destroyed here, outside the lock: waiting callers see a broken promise.
}

}  // namespace tavik::shell
