/*
 * Lists the screens of an X display and captures them as RGBA pixels. The capturer opens its
 * display on first use and keeps it for its lifetime, so screens() and capture() share one
 * connection. screens() reports RandR 1.5 monitors, or the root window when none are usable.
 * capture() clips the given rectangle to the root window, reads it with XGetImage and converts the
 * result to RGBA. Calls that may raise X errors run under an XErrorTrap, so a failure shows up as
 * a null result instead of ending the process.
 */
#include "platform/linux/screen/x11_screen_capturer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace tavik::platform::x11 {
namespace {

// Deleters that release each Xlib allocation with the function that matches it.
struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
struct MonitorsFreer {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};
struct XFreer {
  void operator()(void* data) const { XFree(data); }
};

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Xlib reports request errors through a process-wide hook whose default ends the
// process. While a trap is held, errors are ignored; the failing call's own result
// (a null image) says what went wrong.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display) : display_(display), previous_(XSetErrorHandler(ignore_x_error)) {}
  // XSync first makes the server answer every request sent under the trap, so the errors they
  // cause reach ignore_x_error and not the restored handler.
  ~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

// One colour channel of a pixel layout: where its bits sit in the pixel value and how many there
// are.
struct Channel {
  unsigned shift = 0;
  unsigned bits = 0;
  unsigned long mask = 0;
  std::uint8_t scale(unsigned long pixel) const {
    if (bits == 0) return 0;
    const unsigned long value = (pixel & mask) >> shift;
    // Wider channels keep their top 8 bits: a 10-bit 1023 becomes 1023 >> 2 = 255. Narrower ones
    // are stretched: a 5-bit 16 becomes 16 * 255 / 31 = 131.
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    const unsigned long max = (1ul << bits) - 1;
    return static_cast<std::uint8_t>(value * 255 / max);
  }
};

// Example: mask 0xF800 gives shift 11 and 5 bits. A zero mask gives an empty channel that scales
// to 0.
Channel channel_of(unsigned long mask) {
  if (mask == 0) return {};
  return Channel{static_cast<unsigned>(std::countr_zero(mask)), static_cast<unsigned>(std::popcount(mask)), mask};
}

// `out` must hold width * height * 4 bytes; alpha is always 255.
void convert_to_rgba(const XImage& image, std::uint8_t* out) {
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  // The common case (24-bit colour in 32-bit little-endian pixels: B, G, R, X bytes).
  if (image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
      image.green_mask == 0x00FF00 && image.blue_mask == 0x0000FF) {
    for (std::size_t y = 0; y < height; ++y) {
      // Rows advance by bytes_per_line, which may exceed width * 4 when rows are padded.
      const auto* row = reinterpret_cast<const std::uint8_t*>(image.data) + y * image.bytes_per_line;
      for (std::size_t x = 0; x < width; ++x, row += 4, out += 4) {
        out[0] = row[2];
        out[1] = row[1];
        out[2] = row[0];
        out[3] = 255;
      }
    }
    return;
  }
  // Every other layout goes through XGetPixel and the masks, one pixel at a time.
  const Channel red = channel_of(image.red_mask);
  const Channel green = channel_of(image.green_mask);
  const Channel blue = channel_of(image.blue_mask);
  auto* source = const_cast<XImage*>(&image);  // XGetPixel does not change the image
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x, out += 4) {
      const unsigned long pixel = XGetPixel(source, static_cast<int>(x), static_cast<int>(y));
      out[0] = red.scale(pixel);
      out[1] = green.scale(pixel);
      out[2] = blue.scale(pixel);
      out[3] = 255;
    }
  }
}

class X11ScreenCapturer final : public ScreenCapturer {
 public:
  explicit X11ScreenCapturer(std::optional<std::string> display_name) : display_name_(std::move(display_name)) {}

  Result<std::vector<ScreenInfo>> screens() override {
    auto display = open();
    if (!display) return make_error(display.error());
    Display* d = *display;
    const ::Window root = DefaultRootWindow(d);
    std::vector<ScreenInfo> found;
    if (has_monitors(d)) {
      XErrorTrap trap(d);
      int count = 0;
      // True asks for the active monitors only.
      std::unique_ptr<XRRMonitorInfo, MonitorsFreer> monitors(XRRGetMonitors(d, root, True, &count));
      for (int i = 0; monitors && i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors.get()[i];
        // Monitors with no area are skipped. A monitor without a name atom is called by its index.
        if (monitor.width <= 0 || monitor.height <= 0) continue;
        std::unique_ptr<char, XFreer> name(monitor.name != None ? XGetAtomName(d, monitor.name) : nullptr);
        found.push_back(ScreenInfo{name ? name.get() : "monitor " + std::to_string(i), monitor.x, monitor.y,
                                   static_cast<std::uint32_t>(monitor.width),
                                   static_cast<std::uint32_t>(monitor.height)});
      }
    }
    // Missing RandR 1.5, a failed query or only empty monitors all fall back to one screen
    // covering the root window.
    if (found.empty()) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(d, root, &attributes)) return make_error("cannot read the root window's size");
      found.push_back(ScreenInfo{"root", 0, 0, static_cast<std::uint32_t>(attributes.width),
                                 static_cast<std::uint32_t>(attributes.height)});
    }
    return found;
  }

  Result<RgbaImage> capture(const ScreenInfo& screen) override {
    auto display = open();
    if (!display) return make_error(display.error());
    Display* d = *display;
    const ::Window root = DefaultRootWindow(d);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, root, &attributes)) return make_error("cannot read the root window's size");
    // Only the part of the screen that lies on the root window can be read.
    const long left = std::max<long>(screen.x, 0);
    const long top = std::max<long>(screen.y, 0);
    const long right = std::min<long>(long{screen.x} + screen.width, attributes.width);
    const long bottom = std::min<long>(long{screen.y} + screen.height, attributes.height);
    if (right <= left || bottom <= top) return make_error("the screen lies outside the display");

    std::unique_ptr<XImage, ImageDestroyer> image;
    {
      // The trap's scope ends before the image is checked, so its sync has already sent any error
      // from this request to the ignoring handler.
      XErrorTrap trap(d);
      image.reset(XGetImage(d, root, static_cast<int>(left), static_cast<int>(top),
                            static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top), AllPlanes,
                            ZPixmap));
    }
    if (!image) return make_error("the display refused to hand over the screen's pixels");

    RgbaImage rgba;
    // Sizes come from the returned image, which covers the clipped rectangle, not the screen's
    // full size.
    rgba.width = static_cast<std::uint32_t>(image->width);
    rgba.height = static_cast<std::uint32_t>(image->height);
    rgba.pixels.resize(std::size_t{rgba.width} * rgba.height * 4);
    convert_to_rgba(*image, rgba.pixels.data());
    return rgba;
  }

 private:
  // A failed open leaves no display, so the next call tries again.
  Result<Display*> open() {
    if (display_) return display_.get();
    display_.reset(XOpenDisplay(display_name_ ? display_name_->c_str() : nullptr));
    if (!display_) return make_error("cannot open the X display");
    return display_.get();
  }

  static bool has_monitors(Display* display) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
    if (!XRRQueryVersion(display, &major, &minor)) return false;
    return major > 1 || (major == 1 && minor >= 5);  // monitors came with RandR 1.5
  }

  std::optional<std::string> display_name_;
  std::unique_ptr<Display, DisplayCloser> display_;
};

}  // namespace

// Each capturer holds its own display connection.
std::unique_ptr<ScreenCapturer> make_x11_screen_capturer(std::optional<std::string> display_name) {
  return std::make_unique<X11ScreenCapturer>(std::move(display_name));
}

}  // namespace tavik::platform::x11

namespace tavik::platform {

// With no name given, Xlib picks the display from $DISPLAY.
std::unique_ptr<ScreenCapturer> make_screen_capturer() { return x11::make_x11_screen_capturer(); }

}  // namespace tavik::platform
