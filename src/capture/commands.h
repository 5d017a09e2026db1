#pragma once
// The screenshot command: the first screen as a base64 PNG with the time it was taken.

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>

#include "platform/command_handlers.h"
#include "platform/screen.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::capture {

inline constexpr const char* CAPTURE_FAILED = "Failed to capture screen!";
inline constexpr const char* BUFFER_FAILED = "Failed to convert to buffer!";
inline constexpr const char* PNG_FAILED = "Failed to convert to png!";

using ScreenCapturerFactory = std::function<std::unique_ptr<platform::ScreenCapturer>()>;

// The screen listed first (not looked up as the primary one); "No screen found" when
// none is listed.
Result<platform::RgbaImage> capture_first_screen(platform::ScreenCapturer& capturer);

// {"data": base64 PNG, "timestamp": milliseconds since the epoch}. Logs only the length
// of the text: the user's screen does not belong in a log.
Result<Json> screenshot_all(platform::ScreenCapturer& capturer, std::ostream& out = std::cout);

// The part of screenshot_all after the grab: PNG, base64, the log line and the answer.
// The pixels are released as soon as the PNG exists.
Result<Json> encode_screenshot(platform::RgbaImage image, std::ostream& out = std::cout);

// Fills the screenshot handler; each call makes a fresh capturer with `make_capturer`
// and grabs the screen at once, leaving the encoding for later.
void install_screenshot_command(AudioCommandHandlers& handlers, ScreenCapturerFactory make_capturer);

}  // namespace tavik::capture
