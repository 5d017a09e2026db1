#pragma once
// PNG files read by the generators: the header facts, and full decoding to RGBA.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavik::tools {

struct PngInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;  // 6 = RGBA
};

// From the IHDR chunk; throws when the file is not a PNG.
PngInfo read_png_info(const std::filesystem::path& path);

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // 8-bit RGBA, top row first
};

RgbaImage decode_png_rgba(const std::filesystem::path& path);

}  // namespace tavik::tools
