#pragma once
// Keeps tokens out of the lines the program prints: the page's console lines name the
// addresses it reaches, and the live services take the user's id token as a query value.

#include <string>
#include <string_view>

namespace tavik {

inline constexpr std::string_view kRedacted = "[redacted]";

// `line` with the value of every `token` parameter of an address (after '?', '&' or '#')
// replaced by kRedacted.
std::string redact_token_values(std::string_view line);

}  // namespace tavik
