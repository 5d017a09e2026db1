#pragma once
// Read-only facts about a window beyond the core's Window interface, for the shell's
// own window queries (is_maximized, title, inner_size, ...).

#include <string>
#include <vector>

#include "util/result.h"

namespace tavik::shell {

struct WindowState {
  std::string title;
  bool visible = false;
  bool focused = false;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool always_on_top = false;
  int inner_width = 0;
  int inner_height = 0;
  int outer_width = 0;
  int outer_height = 0;
  double scale_factor = 1.0;
};

class WindowStateSource {
 public:
  virtual ~WindowStateSource() = default;
  virtual Result<WindowState> state() = 0;
};

// What the shell knows about its windows as a whole.
class WindowDirectory {
 public:
  virtual ~WindowDirectory() = default;
  virtual std::vector<std::string> window_labels() = 0;
};

}  // namespace tavik::shell
