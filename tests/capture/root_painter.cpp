#include "root_painter.h"

#include <X11/Xlib.h>

namespace tavik::capture::testing {

struct RootPainter::Connection {
  struct Closer {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };
  std::unique_ptr<Display, Closer> display;
};

RootPainter::RootPainter(unsigned long rgb) : connection_(std::make_unique<Connection>()) {
  connection_->display.reset(XOpenDisplay(nullptr));
  Display* display = connection_->display.get();
  if (!display) return;
  const ::Window root = DefaultRootWindow(display);
  XSetWindowBackground(display, root, rgb);
  XClearWindow(display, root);
  XSync(display, False);
  painted_ = true;
}

RootPainter::~RootPainter() = default;

}  // namespace tavik::capture::testing
