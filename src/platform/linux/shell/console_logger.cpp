/*
 * Provides the shell's default logger, a ConsoleLogger that formats one timestamped line per
 * message and writes it to standard output. Each write and flush happens under a mutex, so whole
 * lines from several threads don't mix. Only make_console_logger hands the logger out.
 */
#include "platform/linux/shell/console_logger.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace tavik::shell {
namespace {

const char* level_name(platform::LogLevel level) {
  switch (level) {
    case platform::LogLevel::Trace: return "TRACE";
    case platform::LogLevel::Debug: return "DEBUG";
    case platform::LogLevel::Info: return "INFO";
    case platform::LogLevel::Warn: return "WARN";
    case platform::LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

class ConsoleLogger final : public platform::Logger {
 public:
  void log(platform::LogLevel level, std::string_view target, std::string_view message) override {
    // Trace and Debug messages are dropped, so only Info, Warn and Error reach the console.
    if (level == platform::LogLevel::Trace || level == platform::LogLevel::Debug) return;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // localtime_r fills a local struct instead of shared static storage, so concurrent calls do
    // not overwrite each other's time.
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &local);
    std::string line = stamp;
    line += "[" + std::string(target) + "][" + level_name(level) + "] ";
    line += message;
    line += '\n';
    // The line is built before locking, so the lock covers only the write and the flush.
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

}  // namespace

std::shared_ptr<platform::Logger> make_console_logger() { return std::make_shared<ConsoleLogger>(); }

}  // namespace tavik::shell
