#pragma once
// The `auth` (sign-in) window opener.

#include <string_view>

#include "platform/shell.h"
#include "util/result.h"
#include "windows/opener.h"

namespace tavik::windows {

inline constexpr std::string_view kAuthLogTarget = "tavik_desktop_lib::auth::commands";

// Opens (creates, or shows and focuses) `auth`, then closes `main` when it exists.
Result<void> open_auth_window(platform::ShellHandle& app, WindowSwitchLock& lock);

}  // namespace tavik::windows
