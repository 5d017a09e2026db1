#pragma once
// Paints the root window of $DISPLAY one colour (0xRRGGBB on a true-colour screen) and
// keeps its connection open: the X server resets itself, paint included, when its last
// client leaves. Kept apart from the tests: Xlib's macros clash with GoogleTest's names.

#include <memory>

namespace tavik::capture::testing {

class RootPainter {
 public:
  explicit RootPainter(unsigned long rgb);
  ~RootPainter();
  bool painted() const { return painted_; }

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  bool painted_ = false;
};

}  // namespace tavik::capture::testing
