/*
 * Keeps at most one transcription task and runs every start, stop and shut-down as a job on one
 * worker thread, which the first start creates. Each public call hands its job to
 * SerialWorker::run and blocks until the job has run, so held_ is touched only on that thread.
 * Ending a task means cancelling its token, then waiting on its future. worker_ is the last
 * member, so it is destroyed first and its thread is joined before held_ and console_ go.
 */
#include "audio/transcription_slot.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "util/thread_names.h"

namespace tavik::audio {

// Runs jobs one at a time, in the order given, on a thread of its own.
class TranscriptionSlot::SerialWorker {
 public:
  SerialWorker()
      : thread_([this] {
          name_this_thread("slot");
          work();
        }) {}

  // Jobs still queued when closing_ is set run before the thread exits, because work() returns
  // only once the queue is empty.
  ~SerialWorker() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Runs `job` on the worker and waits for it; its exception comes back to the caller.
  void run(std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    auto done = task.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(task));
    }
    wake_.notify_one();
    // Rethrows whatever the job threw. A job must not call run itself, because the worker would
    // then wait on its own queue.
    done.get();
  }

 private:
  void work() {
    for (;;) {
      std::packaged_task<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> jobs_;
  bool closing_ = false;
  std::thread thread_;  // last: starts after the members it uses
};

TranscriptionSlot::TranscriptionSlot(std::shared_ptr<Console> console)
    : console_(std::move(console)) {
  if (!console_) console_ = std::make_shared<StandardConsole>();
}

TranscriptionSlot::~TranscriptionSlot() {
  // existing_worker avoids starting a thread only to find that nothing is held.
  if (auto* serial = existing_worker()) serial->run([this] { end_held(); });
}

TranscriptionSlot::SerialWorker& TranscriptionSlot::worker() {
  std::lock_guard lock(worker_mutex_);
  if (!worker_) worker_ = std::make_unique<SerialWorker>();
  return *worker_;
}

TranscriptionSlot::SerialWorker* TranscriptionSlot::existing_worker() {
  std::lock_guard lock(worker_mutex_);
  return worker_.get();
}

void TranscriptionSlot::end_held() {
  if (!held_) return;
  held_->token.cancel();
  // How the task ended does not matter here, only that it has.
  if (held_->finished.valid()) {
    try {
      held_->finished.get();
    } catch (...) {
    }
  }
  held_.reset();
}

void TranscriptionSlot::start(const Spawner& spawn, TaskBody body) {
  if (shut_down_) return;
  // Capturing by reference is sound because run returns only after the job has finished.
  worker().run([&] {
    // A start queued behind the shut-down's own turn.
    if (shut_down_) return;
    if (held_) {
      console_->out("Stopping previous transcription task...");
      end_held();
    }
    CancellationToken token;
    std::future<void> finished;
    try {
      finished = spawn([body = std::move(body), token] { body(token); });
    } catch (const std::exception& error) {
      console_->err(std::string("failed to start the transcription task: ") + error.what());
      return;
    }
    // Example: start(A), then start(B). B's job prints the stopping line, ends A, spawns B and
    // holds it here.
    held_ = Held{std::move(finished), std::move(token)};
  });
}

void TranscriptionSlot::stop() {
  auto* serial = existing_worker();
  if (serial == nullptr) return;
  serial->run([this] {
    if (!held_) return;
    console_->out("Stopping transcription from stop_transcription()");
    end_held();
  });
}

void TranscriptionSlot::shut_down() {
  // Set before queuing, so a later start returns at its first check, and one already queued
  // returns inside its job.
  shut_down_ = true;
  if (auto* serial = existing_worker()) serial->run([this] { end_held(); });
}

}  // namespace tavik::audio
