#pragma once
// Application state registered with the shell at start-up, for state that commands share.
// It holds nothing: no command keeps state between calls.

#include <shared_mutex>

namespace tavik {

struct AppState {};

struct SharedAppState {
  std::shared_mutex lock;
  AppState state;
};

}  // namespace tavik
