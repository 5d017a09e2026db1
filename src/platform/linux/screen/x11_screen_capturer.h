#pragma once
// Screen capture on X11: the monitors XRandR lists, or the whole root window when it
// lists none, read with XGetImage.

#include <memory>
#include <optional>
#include <string>

#include "platform/screen.h"

namespace tavik::platform::x11 {

// `display_name` empty means $DISPLAY.
std::unique_ptr<ScreenCapturer> make_x11_screen_capturer(std::optional<std::string> display_name = std::nullopt);

}  // namespace tavik::platform::x11
