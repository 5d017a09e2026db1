/*
 * Turns values into C++ source text for generated files: escaped string literals, double literals
 * that read back exactly, bool keywords and hex byte initialiser lists. The functions share no
 * state.
 */
#include "common/cpp_output.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace tavik::tools {

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '?': out += "\\?"; break;  // no trigraphs
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += static_cast<char>(c);
        } else {
          char buf[8];
          // A fixed three-digit octal escape means a following digit can never be absorbed into
          // it; byte 0xC3 becomes \303.
          std::snprintf(buf, sizeof buf, "\\%03o", c);  // octal stops after three digits
          out += buf;
        }
    }
  }
  out += '"';
  return out;
}

std::string cpp_double(double value) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc{} ? end : buf);
  // A whole number such as 3 prints as "3" and gets ".0", so the literal stays a double; exponents
  // and the 'n' of "inf" and "nan" are left alone.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string cpp_bool(bool value) { return value ? "true" : "false"; }

std::string cpp_byte_list(std::span<const std::uint8_t> bytes, std::size_t per_line) {
  std::string out = "{";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A line break comes before byte 0 and then before every per_line-th byte; an empty span gives
    // "{\n}".
    if (i % per_line == 0) out += "\n    ";
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02x,", bytes[i]);
    out += buf;
  }
  out += "\n}";
  return out;
}

}  // namespace tavik::tools
