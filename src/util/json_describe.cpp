/*
 * Turns JSON values into short phrases for type-mismatch errors. The full wording quotes strings
 * whole with debug_quoted and names containers bare. The abridged wording cuts strings, quotes
 * them as JSON and puts an article before container names. invalid_type joins a described value
 * and the expected type into one message.
 */
#include "util/json_describe.h"

#include <cstdio>

namespace tavik {

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char buffer[12];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buffer;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

namespace {

// Strings longer than this are cut in the abridged wording.
constexpr std::size_t kAbridgedStringBytes = 40;

std::string quoted_abridged(std::string text) {
  // The cut counts bytes and can end inside a UTF-8 character. The replace handler makes dump
  // substitute the replacement character for such bytes instead of throwing.
  if (text.size() > kAbridgedStringBytes) text = text.substr(0, kAbridgedStringBytes) + "...";
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string describe_json_value(const Json& value, JsonWording wording) {
  const bool abridged = wording == JsonWording::abridged;
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    // Signed and unsigned integers share one wording; dump prints their exact digits.
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return "string " + (abridged ? quoted_abridged(text) : debug_quoted(text));
    }
    case Json::value_t::array: return abridged ? "a sequence" : "sequence";
    case Json::value_t::object: return abridged ? "a map" : "map";
    case Json::value_t::binary: return abridged ? "bytes" : "byte array";
    // A discarded value breaks out to the unknown-value wording below, like any kind not matched
    // above.
    case Json::value_t::discarded: break;
  }
  return abridged ? "an unknown value" : "unknown value";
}

std::string invalid_type(const Json& found, std::string_view expected, JsonWording wording) {
  return "invalid type: " + describe_json_value(found, wording) + ", expected " + std::string(expected);
}

}  // namespace tavik
