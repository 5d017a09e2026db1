#pragma once
// Test doubles that record what the code hands them: log lines, messages pushed to the
// page, and the answer to a command. All are safe to use from any thread.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace tavik::testing {

class RecordingLogger : public platform::Logger {
 public:
  struct Line {
    platform::LogLevel level;
    std::string target;
    std::string message;
  };
  void log(platform::LogLevel level, std::string_view target, std::string_view message) override;
  std::vector<Line> lines() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// What a closed channel's sends answer.
inline constexpr std::string_view kPageGone = "the page is gone";

class RecordingChannel : public platform::EventChannel {
 public:
  Result<void> send(const Json& message) override;
  // Later sends fail with kPageGone, as when the page is gone.
  void close();
  std::vector<Json> messages() const;
  // The messages as compact JSON text, in order.
  std::vector<std::string> texts() const;

 private:
  mutable std::mutex mutex_;
  bool closed_ = false;
  std::vector<Json> messages_;
};

// Records the answer (the first one counts) and lets a test wait for it.
class RecordingResponder : public platform::Responder {
 public:
  void resolve(Json value) override;
  void reject(std::string error) override;

  struct Answer {
    bool ok = false;
    Json value;         // when ok
    std::string error;  // when not ok

    Result<Json> result() const;
  };
  // Waits up to `timeout` for the answer.
  std::optional<Answer> wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The answer so far, without waiting.
  std::optional<Answer> answer() const;
  int answer_count() const;

 private:
  void store(Answer answer);

  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<Answer> answer_;
  int count_ = 0;
};

}  // namespace tavik::testing
