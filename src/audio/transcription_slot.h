#pragma once
// The one place where the running transcription is kept: its join handle and its
// cancellation token. Starting stops whatever runs first, so at most one transcription
// runs. Starts and stops are carried out one at a time, in arrival order, on the slot's
// own serial worker thread; the calling threads only wait for their turn's result, so a
// stop that waits for an old task never holds a lock that the task pool needs.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "audio/speech/cancellation_token.h"
#include "audio/speech/console.h"

namespace tavik::audio {

class TranscriptionSlot {
 public:
  // Runs a task on a blocking thread; the future is ready when the task has ended.
  using Spawner = std::function<std::future<void>(std::function<void()>)>;
  // The transcription itself, given the token that stops it.
  using TaskBody = std::function<void(CancellationToken)>;

  explicit TranscriptionSlot(std::shared_ptr<Console> console);
  // Stops the running transcription, quietly, and waits for it.
  ~TranscriptionSlot();
  TranscriptionSlot(const TranscriptionSlot&) = delete;
  TranscriptionSlot& operator=(const TranscriptionSlot&) = delete;

  // Stops the held transcription ("Stopping previous transcription task..."), then starts
  // `body` through `spawn` with a new token and holds it. Returns once it is held.
  void start(const Spawner& spawn, TaskBody body);

  // Stops the held transcription ("Stopping transcription from stop_transcription()").
  // Returns at once, printing nothing, when nothing was ever started.
  void stop();

  // For quitting: stops the held transcription quietly and waits for it. A start that
  // comes later starts nothing.
  void shut_down();

 private:
  class SerialWorker;
  struct Held {
    std::future<void> finished;
    CancellationToken token;
  };

  SerialWorker& worker();  // made on first start
  SerialWorker* existing_worker();
  void end_held();         // on the worker thread

  std::shared_ptr<Console> console_;
  std::atomic<bool> shut_down_{false};
  std::optional<Held> held_;  // touched only on the worker thread
  std::mutex worker_mutex_;   // guards the creation of worker_ only
  std::unique_ptr<SerialWorker> worker_;
};

}  // namespace tavik::audio
