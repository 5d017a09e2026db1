#pragma once
// Short descriptions of JSON values for type-mismatch messages, e.g. `string "x"`,
// "integer `5`", "map".

#include <string>
#include <string_view>

#include "util/json.h"

namespace tavik {

std::string describe_json_value(const Json& value);
// `text` in double quotes with backslash escapes for quotes, backslashes and control
// characters.
std::string debug_quoted(std::string_view text);
std::string invalid_type(const Json& found, std::string_view expected);

}  // namespace tavik
