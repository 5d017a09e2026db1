/*
 * Opens the sign-in window through the shared opener under the switch lock, with texts that name
 * `main` as the window to close afterwards and that skip the lookup printout.
 */
#include "windows/auth_window.h"

namespace tavik::windows {

Result<void> open_auth_window(platform::ShellHandle& app, WindowSwitchLock& lock) {
  static constexpr OpenerTexts kAuth{
      .label = "auth",
      .other_label = "main",
      .log_target = kAuthLogTarget,
      .opening = "Opening auth window",
      .creating = "Creating new auth window",
      .already_exists = "Auth window already exists, showing it",
      .create_failed = "Failed to create auth window",
      .build_failed = "Failed to build auth window",
      .show_failed = "Failed to show auth window: ",
      .focus_failed = "Failed to focus auth window: ",
      .print_lookup = false,
  };
  // Held until open_window returns, so it also covers closing `main`.
  const auto held = lock.hold();
  return open_window(app, kAuth);
}

}  // namespace tavik::windows
