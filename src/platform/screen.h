#pragma once
// The screen-capture facility as the core sees it: the screens in the order the display
// server lists them, and a capture of one of them as RGBA pixels.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/result.h"

namespace tavik::platform {

struct ScreenInfo {
  std::string name;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Row after row from the top, 4 bytes per pixel (red, green, blue, alpha), no padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

class ScreenCapturer {
 public:
  virtual ~ScreenCapturer() = default;
  virtual Result<std::vector<ScreenInfo>> screens() = 0;
  virtual Result<RgbaImage> capture(const ScreenInfo& screen) = 0;
};

// The capturer of the platform this build links; it reaches the display on first use.
std::unique_ptr<ScreenCapturer> make_screen_capturer();

}  // namespace tavik::platform
