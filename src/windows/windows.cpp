/*
 * Opens the main window through the shared opener, and closes a window by label under the same
 * switch lock. At start-up it picks the first window from the stored session: no session or an
 * invalid one leads to `auth`, a valid one to `main`. A start-up failure is printed to standard
 * error, and the process is ended only when neither window exists afterwards.
 */
#include "windows/windows.h"

#include <string>

#include "session/traits.h"
#include "util/console.h"
#include "util/exit_status.h"
#include "windows/auth_window.h"

namespace tavik::windows {

Result<void> open_main_window(platform::ShellHandle& app, WindowSwitchLock& lock) {
  static constexpr OpenerTexts kMain{
      .label = "main",
      .other_label = "auth",
      .log_target = kWindowsLogTarget,
      .opening = "Opening main window",
      .creating = "Creating new main window",
      .already_exists = "Main window already exists, showing it",
      .create_failed = "Failed to create main window",
      .build_failed = "Failed to build main window",
      .show_failed = "Failed to show main window: ",
      .focus_failed = "Failed to focus main window: ",
      .print_lookup = true,
  };
  const auto held = lock.hold();
  return open_window(app, kMain);
}

Result<void> close_window(platform::ShellHandle& app, WindowSwitchLock& lock, std::string_view label) {
  const auto held = lock.hold();
  return request_close(app, label, true);
}

void choose_start_window(platform::ShellHandle& app, WindowSwitchLock& lock, const EndProcess& end_process) {
  const auto session = session::get_session(app);
  Result<void> opened;
  if (!session) {
    opened = open_auth_window(app, lock);
  } else {
    print_stdout_line("Session " + session::debug_form(*session));
    opened = session::is_session_valid(*session) ? open_main_window(app, lock) : open_auth_window(app, lock);
  }
  if (opened) return;
  // A failure after `main` or `auth` was created, such as a failed close of the other window,
  // leaves a window on screen, and start-up carries on.
  print_stderr_line("Failed in setup: " + opened.error());
  // Running on with nothing on screen would leave an invisible process behind.
  if (!app.get_window("main") && !app.get_window("auth") && end_process) end_process(kStartupFailureStatus);
}

}  // namespace tavik::windows
