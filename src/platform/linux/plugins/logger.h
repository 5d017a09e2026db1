#pragma once
// The logging facility: one line per record on standard output,
// "[2026-12-16][12:00:00][target][INFO] message", safe to call from any thread.

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/shell.h"

namespace tavik::plugins {

std::string_view log_level_name(platform::LogLevel level);

// One line without its line end; `local_time` is the record's wall-clock time.
std::string format_log_line(const std::tm& local_time, platform::LogLevel level, std::string_view target,
                            std::string_view message);

using LogClock = std::function<std::chrono::system_clock::time_point()>;

// A logger over any stream (standard output in the program, a string stream in tests).
std::unique_ptr<platform::Logger> make_stream_logger(std::ostream& out, LogClock clock = {});

}  // namespace tavik::plugins

namespace tavik::platform {

// The program's logger: standard output, local time.
std::unique_ptr<Logger> make_logger();

}  // namespace tavik::platform
