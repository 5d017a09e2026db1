#pragma once
// Standard base64 (with padding), used to keep the binary key as text.

#include <optional>
#include <string>
#include <string_view>

namespace tavik::secret {

std::string base64_encode(std::string_view data);
// Nothing when the text is not valid base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tavik::secret
