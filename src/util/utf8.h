#pragma once
// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing
// above U+10FFFF.

#include <cstddef>
#include <string_view>

namespace tavik {

// The length (1 to 4) of the well-formed sequence that starts `text`; 0 when `text` is empty
// or does not start with one.
std::size_t utf8_sequence_length(std::string_view text);

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace tavik
