#pragma once
// The steps shared by the two window openers: open the wanted window (create it from its
// configuration entry, or show and focus it) and only then close the other one, so that
// one window exists at every moment of a switch.

#include <mutex>
#include <string_view>

#include "platform/shell.h"
#include "util/result.h"

namespace tavik::windows {

// Held across a whole switch (lookup, creation, closing the other window), so that two
// overlapping openers never create two windows with one label.
class WindowSwitchLock {
 public:
  [[nodiscard]] std::unique_lock<std::mutex> hold() { return std::unique_lock(mutex_); }

 private:
  std::mutex mutex_;
};

struct OpenerTexts {
  std::string_view label;
  std::string_view other_label;
  std::string_view log_target;
  std::string_view opening;
  std::string_view creating;
  std::string_view already_exists;
  std::string_view create_failed;
  std::string_view build_failed;
  std::string_view show_failed;   // followed by the shell's error
  std::string_view focus_failed;  // followed by the shell's error
  bool print_lookup = false;      // "<label>_window: None" / "Some(...)" on standard output
};

// Runs one opener; the caller holds the switch lock.
Result<void> open_window(platform::ShellHandle& app, const OpenerTexts& texts);

// Asks the labelled window to close. `absent_is_error`: answer "Window not found" when no
// window has the label (the command), or succeed (an opener's "nothing to close").
Result<void> request_close(platform::ShellHandle& app, std::string_view label, bool absent_is_error);

}  // namespace tavik::windows
