#pragma once
// PNG encoding of a captured picture, in memory: 8-bit RGBA, every row Sub-filtered,
// deflated at zlib's fastest level in bands of rows on several threads.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/screen.h"
#include "util/result.h"

namespace tavik::capture {

struct PngBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
  std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
};

// Fails when the buffer is shorter than the picture's size says.
Result<void> check_image_buffer(const platform::RgbaImage& image);

Result<PngBytes> encode_png(const platform::RgbaImage& image);

}  // namespace tavik::capture
