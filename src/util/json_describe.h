#pragma once
// Short descriptions of JSON values for type-mismatch messages, e.g. `string "x"`,
// "integer `5`", "map".

#include <string>
#include <string_view>

#include "util/json.h"

namespace tavik {

enum class JsonWording {
  // "sequence", "map", "byte array"; strings whole, quoted with debug_quoted.
  full,
  // "a sequence", "a map", "bytes"; strings cut after 40 bytes (an argument from the page
  // may carry anything) and quoted as JSON.
  abridged,
};

std::string describe_json_value(const Json& value, JsonWording wording = JsonWording::full);
// `text` in double quotes with backslash escapes for quotes, backslashes and control
// characters.
std::string debug_quoted(std::string_view text);
// "invalid type: <found described>, expected <expected>".
std::string invalid_type(const Json& found, std::string_view expected, JsonWording wording = JsonWording::full);

}  // namespace tavik
