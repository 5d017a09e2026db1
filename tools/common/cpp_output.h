#pragma once
// Writing values as C++ source text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavik::tools {

// A narrow string literal with every byte that is not plain printable ASCII escaped.
std::string cpp_string(std::string_view text);
// The shortest text that reads back as exactly `value`.
std::string cpp_double(double value);
std::string cpp_bool(bool value);
// "{0x12,0x34,...}" wrapped every `per_line` bytes; for small tables only.
std::string cpp_byte_list(std::span<const std::uint8_t> bytes, std::size_t per_line = 16);

}  // namespace tavik::tools
