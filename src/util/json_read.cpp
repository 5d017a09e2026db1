#include "util/json_read.h"

namespace tavik {
namespace {

// Strips the library's exception tag, keeping its position and description.
std::string reader_description(const nlohmann::json::exception& e) {
  std::string text = e.what();
  if (text.starts_with("[json.exception.")) {
    if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

}  // namespace

std::optional<std::string> json_depth_fault(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  std::size_t line = 1;
  std::size_t column = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
    }
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > max_depth) {
          return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
                 ": nesting deeper than " + std::to_string(max_depth) + " levels";
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

Result<Json> read_json(std::string_view text, const Json::parser_callback_t& callback) {
  if (auto fault = json_depth_fault(text)) return make_error(std::move(*fault));
  try {
    return Json::parse(text.begin(), text.end(), callback);
  } catch (const nlohmann::json::exception& e) {
    return make_error(reader_description(e));
  }
}

}  // namespace tavik
