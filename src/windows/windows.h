#pragma once
// The application windows: the `main` window opener, closing a window by label, and the
// start-up task that opens the first window.

#include <functional>
#include <string_view>

#include "platform/shell.h"
#include "util/result.h"
#include "windows/opener.h"

namespace tavik::windows {

inline constexpr std::string_view kWindowsLogTarget = "tavik_desktop_lib::windows::windows";

// Opens (creates, or shows and focuses) `main`, then closes `auth` when it exists.
Result<void> open_main_window(platform::ShellHandle& app, WindowSwitchLock& lock);

// The `close_window` command: "Window not found" when no window bears the label.
Result<void> close_window(platform::ShellHandle& app, WindowSwitchLock& lock, std::string_view label);

// Called when start-up ends with no window at all; ends the process with this status.
using EndProcess = std::function<void(int status)>;

// Start-up task 2: `main` for a valid stored session, otherwise `auth`. A failure is
// written to standard error; if it leaves no window, start-up has failed and
// `end_process(101)` is called.
void choose_start_window(platform::ShellHandle& app, WindowSwitchLock& lock, const EndProcess& end_process);

}  // namespace tavik::windows
