#pragma once
// Standard base64 (A-Z, a-z, 0-9, "+", "/") with "=" padding and no line breaks.

#include <cstdint>
#include <span>
#include <string>

namespace tavik::capture {

std::string encode_base64(std::span<const std::uint8_t> bytes);

}  // namespace tavik::capture
