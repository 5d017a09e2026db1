#include "util/json_read.h"

#include <algorithm>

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

// "parse error at line L, column C" for the byte at `offset`.
std::string position_text(std::string_view text, std::size_t offset) {
  const auto before = text.substr(0, offset);
  const auto line_start = before.rfind('\n');
  const auto line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const auto column = offset - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
  return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::optional<std::string> json_depth_fault(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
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
        if (++depth > max_depth)
          return position_text(text, i) + ": nesting deeper than " + std::to_string(max_depth) + " levels";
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
  // The library's reader takes a NUL byte for the end of the text and would accept what
  // comes before it; no JSON text holds one.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    return make_error(position_text(text, nul) + ": unexpected NUL byte");
  if (auto fault = json_depth_fault(text)) return make_error(std::move(*fault));
  try {
    return Json::parse(text.begin(), text.end(), callback);
  } catch (const nlohmann::json::exception& e) {
    return make_error(reader_description(e));
  }
}

}  // namespace tavik
