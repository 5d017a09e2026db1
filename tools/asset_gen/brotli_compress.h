#pragma once
// Compression of one asset as an independent Brotli stream with a 4 MiB (22-bit) window.

#include <cstdint>
#include <span>
#include <vector>

namespace tavik::tools {

constexpr int kAssetWindowBits = 22;

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> data, int quality);

}  // namespace tavik::tools
