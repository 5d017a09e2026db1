// Prints how long the screenshot command's stages take for a 1920x1080 screen: capture,
// PNG and base64 of the real display (when $DISPLAY is set; run it under
// scripts/with-test-env.sh), PNG and base64 alone for a busy synthetic picture, and how
// the busy picture's encoding compares with the capture (the goal: a ratio of 1 or less).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "capture/commands.h"
#include "capture/png_encoder.h"
#include "platform/screen.h"
#include "util/base64.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ROUNDS = 10;

struct Figures {
  std::vector<double> millis;
  void add(Clock::duration d) { millis.push_back(std::chrono::duration<double, std::milli>(d).count()); }
  double median() {
    std::sort(millis.begin(), millis.end());
    return millis.empty() ? 0 : millis[millis.size() / 2];
  }
  double best() { return millis.empty() ? 0 : *std::min_element(millis.begin(), millis.end()); }
};

void print(const char* label, Figures& figures) {
  std::printf("  %-22s median %8.2f ms   best %8.2f ms\n", label, figures.median(), figures.best());
}

// A picture with what screens have: flat areas, gradients and busy text-like detail.
tavik::platform::RgbaImage synthetic_screen(std::uint32_t width, std::uint32_t height) {
  tavik::platform::RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  std::uint32_t noise = 12345;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
      if (y < height / 3) {  // flat background
        p[0] = 0x20, p[1] = 0x24, p[2] = 0x2c;
      } else if (y < 2 * height / 3) {  // gradient
        p[0] = static_cast<std::uint8_t>(x * 255 / width);
        p[1] = static_cast<std::uint8_t>(y * 255 / height);
        p[2] = 0x80;
      } else {  // text-like detail
        noise = noise * 1103515245u + 12345u;
        const bool ink = ((noise >> 16) & 7) == 0;
        p[0] = p[1] = p[2] = ink ? 0x10 : 0xf0;
      }
      p[3] = 0xff;
    }
  }
  return image;
}

void encode_rounds(const tavik::platform::RgbaImage& image, Figures& png_time, Figures& base64_time,
                   std::size_t& png_size, std::size_t& text_size) {
  for (int round = 0; round < ROUNDS; ++round) {
    auto start = Clock::now();
    auto png = tavik::capture::encode_png(image);
    png_time.add(Clock::now() - start);
    if (!png) {
      std::printf("PNG encoding failed: %s\n", png.error().c_str());
      std::exit(1);
    }
    start = Clock::now();
    const std::string text = tavik::base64_encode(png->bytes());
    base64_time.add(Clock::now() - start);
    png_size = png->size;
    text_size = text.size();
  }
}

}  // namespace

int main() {
  std::printf("screenshot stages, %d rounds each\n", ROUNDS);

  double capture_median = 0;
  if (std::getenv("DISPLAY")) {
    auto capturer = tavik::platform::make_screen_capturer();
    Figures capture_time, png_time, base64_time, whole;
    std::size_t png_size = 0, text_size = 0;
    tavik::platform::RgbaImage image;
    for (int round = 0; round < ROUNDS; ++round) {
      const auto start = Clock::now();
      auto captured = tavik::capture::capture_first_screen(*capturer);
      capture_time.add(Clock::now() - start);
      if (!captured) {
        std::printf("capture failed: %s\n", captured.error().c_str());
        return 1;
      }
      image = std::move(*captured);
    }
    encode_rounds(image, png_time, base64_time, png_size, text_size);
    for (int round = 0; round < ROUNDS; ++round) {
      const auto start = Clock::now();
      // The command as the page calls it; its one log line goes nowhere here.
      std::ostringstream log;
      auto answer = tavik::capture::screenshot_all(*capturer, log);
      whole.add(Clock::now() - start);
      if (!answer) return 1;
    }
    std::printf("display %ux%u (PNG %zu bytes, base64 %zu chars)\n", image.width, image.height, png_size, text_size);
    print("capture", capture_time);
    print("png", png_time);
    print("base64", base64_time);
    print("screenshot_all", whole);
    capture_median = capture_time.median();
  } else {
    std::printf("no DISPLAY: skipping the display figures\n");
  }

  const auto image = synthetic_screen(1920, 1080);
  Figures png_time, base64_time;
  std::size_t png_size = 0, text_size = 0;
  encode_rounds(image, png_time, base64_time, png_size, text_size);
  std::printf("synthetic 1920x1080 (PNG %zu bytes, base64 %zu chars)\n", png_size, text_size);
  print("png", png_time);
  print("base64", base64_time);
  if (capture_median > 0) {
    std::printf("busy encode+base64 / capture (medians): %.2f\n",
                (png_time.median() + base64_time.median()) / capture_median);
  }
  return 0;
}
