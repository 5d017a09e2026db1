#pragma once
// Turning a request path into text: %XY escapes become bytes, and byte sequences that are
// not UTF-8 become U+FFFD.

#include <string>
#include <string_view>

namespace tavik::context {

// Decodes every well-formed %XY escape; a '%' not followed by two hex digits stays as is.
std::string percent_decode(std::string_view text);

// Replaces each maximal ill-formed subsequence with U+FFFD (EF BF BD).
std::string utf8_lossy(std::string_view bytes);

}  // namespace tavik::context
