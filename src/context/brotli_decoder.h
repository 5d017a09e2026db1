#pragma once
// One-shot decompression of an independent Brotli stream.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavik::context {

// The decompressed bytes, or nothing when the stream is corrupt or truncated.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace tavik::context
