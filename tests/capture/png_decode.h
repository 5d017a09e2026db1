#pragma once
// Test helper: PNG decoding, to look inside a screenshot answer.

#include <png.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/screen.h"

namespace tavik::capture::testing {

inline std::optional<platform::RgbaImage> decode_png(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  platform::RgbaImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace tavik::capture::testing
