/*
 * Implements the recorders. Each guards its data with its own mutex and returns copies, so a test
 * can read them while other threads keep logging, sending or answering.
 */
#include "support/recorders.h"

namespace tavik::testing {

void RecordingLogger::log(platform::LogLevel level, std::string_view target, std::string_view message) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(target), std::string(message)});
}

std::vector<RecordingLogger::Line> RecordingLogger::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

Result<void> RecordingChannel::send(const Json& message) {
  std::lock_guard lock(mutex_);
  // Sends after close() fail and are not recorded.
  if (closed_) return make_error(std::string(kPageGone));
  messages_.push_back(message);
  return {};
}

void RecordingChannel::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

std::vector<Json> RecordingChannel::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> RecordingChannel::texts() const {
  std::vector<std::string> out;
  // Goes through messages(), which takes the lock, so this method must not hold the non-recursive
  // mutex itself.
  for (const auto& message : messages()) out.push_back(message.dump());
  return out;
}

Result<Json> RecordingResponder::Answer::result() const {
  if (ok) return value;
  return make_error(error);
}

void RecordingResponder::store(Answer answer) {
  {
    std::lock_guard lock(mutex_);
    // Counted even when an answer is already kept, so answer_count() above 1 reveals a repeated
    // answer while the first one stands.
    ++count_;
    if (answer_) return;
    answer_ = std::move(answer);
  }
  answered_.notify_all();
}

void RecordingResponder::resolve(Json value) { store({true, std::move(value), {}}); }
void RecordingResponder::reject(std::string error) { store({false, nullptr, std::move(error)}); }

std::optional<RecordingResponder::Answer> RecordingResponder::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Returns at once if already answered, or nullopt if the timeout passes first.
  answered_.wait_for(lock, timeout, [this] { return answer_.has_value(); });
  return answer_;
}

std::optional<RecordingResponder::Answer> RecordingResponder::answer() const {
  std::lock_guard lock(mutex_);
  return answer_;
}

int RecordingResponder::answer_count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace tavik::testing
