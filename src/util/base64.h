#pragma once
// Standard base64 (A-Z, a-z, 0-9, "+", "/") with "=" padding and no line breaks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Nothing unless the text is whole groups of four symbols, with "=" only as the last one
// or two symbols of the last group.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace tavik
