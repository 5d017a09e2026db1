/*
 * Writes log records to a stream as single text lines. StreamLogger stamps each record with its
 * clock's time in local time. format_log_line builds the bracketed line, and make_logger binds a
 * StreamLogger to standard output with the system clock.
 */
#include "platform/linux/plugins/logger.h"

#include <cstdio>
#include <iostream>
#include <mutex>

namespace tavik::plugins {
namespace {

class StreamLogger final : public platform::Logger {
 public:
  StreamLogger(std::ostream& out, LogClock clock) : out_(out), clock_(std::move(clock)) {
    // An empty clock falls back to the system clock, so a caller may inject a fixed time or pass
    // none.
    if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
  }

  void log(platform::LogLevel level, std::string_view target, std::string_view message) override {
    const std::time_t now = std::chrono::system_clock::to_time_t(clock_());
    std::tm local{};
    // localtime_r fills a caller-owned struct, so records logged from several threads at once do
    // not share a result buffer.
    localtime_r(&now, &local);
    const std::string line = format_log_line(local, level, target, message);
    // Only the write is locked; the line is built beforehand. Concurrent records therefore never
    // interleave within a line.
    std::lock_guard lock(mutex_);
    out_ << line << '\n';
    out_.flush();
  }

 private:
  std::ostream& out_;
  LogClock clock_;
  std::mutex mutex_;
};

}  // namespace

std::string_view log_level_name(platform::LogLevel level) {
  switch (level) {
    case platform::LogLevel::Trace: return "TRACE";
    case platform::LogLevel::Debug: return "DEBUG";
    case platform::LogLevel::Info: return "INFO";
    case platform::LogLevel::Warn: return "WARN";
    case platform::LogLevel::Error: return "ERROR";
  }
  // Reached only for a value outside the five named levels.
  return "INFO";
}

std::string format_log_line(const std::tm& local_time, platform::LogLevel level, std::string_view target,
                            std::string_view message) {
  char stamp[64];
  // std::tm counts years from 1900 and months from 0, hence the offsets. The stamp is 22
  // characters for in-range fields, well inside the 64-byte buffer.
  std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", local_time.tm_year + 1900,
                local_time.tm_mon + 1, local_time.tm_mday, local_time.tm_hour, local_time.tm_min,
                local_time.tm_sec);
  std::string line(stamp);
  line += '[';
  line += target;
  line += "][";
  line += log_level_name(level);
  line += "] ";
  line += message;
  return line;
}

std::unique_ptr<platform::Logger> make_stream_logger(std::ostream& out, LogClock clock) {
  return std::make_unique<StreamLogger>(out, std::move(clock));
}

}  // namespace tavik::plugins

namespace tavik::platform {

std::unique_ptr<Logger> make_logger() { return plugins::make_stream_logger(std::cout); }

}  // namespace tavik::platform
