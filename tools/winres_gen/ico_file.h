#pragma once
// An .ico file whose entries are PNG images, in the order given.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavik::tools {

// Each PNG must be square, at most 256 px, 8-bit RGBA.
std::vector<std::uint8_t> build_png_ico(const std::vector<std::filesystem::path>& pngs);

}  // namespace tavik::tools
