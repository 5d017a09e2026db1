#pragma once
// The process's exit status when start-up fails: set by start-up itself and by the
// start-window task, which can find after start-up that no window could be opened.

namespace tavik {

inline constexpr int kStartupFailureStatus = 101;

}  // namespace tavik
