/*
 * Grabs the first listed screen, encodes it as a PNG, base64-encodes that, and answers with the
 * text and a wall-clock timestamp in milliseconds. The grab and the encoding are separate steps,
 * so the installed handler can capture at once and encode later. Each step releases the previous
 * form of the picture as soon as the next one exists.
 */
#include "capture/commands.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "util/base64.h"
#include "capture/png_encoder.h"

namespace tavik::capture {
namespace {

std::int64_t now_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Result<platform::RgbaImage> grab_first_screen(platform::ScreenCapturer& capturer) {
  auto image = capture_first_screen(capturer);
  // Any capture error, including "No screen found", becomes the fixed CAPTURE_FAILED text;
  // capture_first_screen keeps the original message.
  if (!image) return make_error(CAPTURE_FAILED);
  return image;
}

// Checks and encodes; the pixels go when this returns, once the PNG exists.
Result<PngBytes> to_png(platform::RgbaImage image) {
  // check_image_buffer fails when the pixel buffer is shorter than width × height × 4 bytes.
  if (!check_image_buffer(image)) return make_error(BUFFER_FAILED);
  auto png = encode_png(image);
  if (!png) return make_error(PNG_FAILED);
  return png;
}

}  // namespace

Result<platform::RgbaImage> capture_first_screen(platform::ScreenCapturer& capturer) {
  auto screens = capturer.screens();
  if (!screens) return make_error(screens.error());
  if (screens->empty()) return make_error("No screen found");
  return capturer.capture(screens->front());
}

Result<Json> screenshot_all(platform::ScreenCapturer& capturer, std::ostream& out) {
  auto image = grab_first_screen(capturer);
  if (!image) return make_error(image.error());
  return encode_screenshot(std::move(*image), out);
}

Result<Json> encode_screenshot(platform::RgbaImage image, std::ostream& out) {
  std::string data;
  {
    auto png = to_png(std::move(image));
    if (!png) return make_error(png.error());
    data = base64_encode(png->bytes());
  }  // the PNG bytes go here, once the text exists
  out << "Capture base64: " << data.size() << std::endl;
  Json answer = Json::object();
  answer["data"] = std::move(data);
  answer["timestamp"] = now_millis();
  return answer;
}

void install_screenshot_command(AudioCommandHandlers& handlers, ScreenCapturerFactory make_capturer) {
  handlers.screenshot_all = [make_capturer = std::move(make_capturer)]() -> Result<AudioCommandHandlers::Sync> {
    auto capturer = make_capturer();
    auto image = grab_first_screen(*capturer);
    if (!image) return make_error(image.error());
    // The pixels move into a shared pointer, so the deferred step carries only a pointer to them.
    auto held = std::make_shared<platform::RgbaImage>(std::move(*image));
    return AudioCommandHandlers::Sync([held] { return encode_screenshot(std::move(*held)); });
  };
}

}  // namespace tavik::capture
