#pragma once
// Application state registered with the shell at start-up. Nothing reads or changes it
// yet; it is the place for state that commands will share.

#include <shared_mutex>

namespace tavik {

struct AppState {};

struct SharedAppState {
  std::shared_mutex lock;
  AppState state;
};

}  // namespace tavik
