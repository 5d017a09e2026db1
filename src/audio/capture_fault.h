#pragma once
// Word from a capture thread that its stream has stopped for good (the sound server went
// away), for the transcription turn that reads the stream.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tavik::audio {

class CaptureFault {
 public:
  // Keeps the first description and calls the listener, on the reporting thread.
  void report(const std::string& description);
  // Calls `listener` once on the first report; at once when it came already.
  void on_report(std::function<void()> listener);
  std::optional<std::string> description() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> description_;
  std::function<void()> listener_;
};

}  // namespace tavik::audio
