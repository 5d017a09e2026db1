/*
 * Turns a page-server request path into an asset and its MIME type. percent_decode first turns %XX
 * escapes into raw bytes, then re-checks the bytes as UTF-8 and replaces each byte that starts no
 * valid sequence with U+FFFD. asset_key_for normalises separators into a key rooted at '/'.
 * serve_page tries a fixed list of candidate keys against the AssetStore and labels the first hit
 * by its extension.
 */
#include "platform/linux/shell/page_request.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tavik::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is malformed.
std::size_t utf8_sequence_length(std::string_view s) {
  // Callers pass a non-empty view. The bounds on the second byte depend on the lead byte and
  // reject overlong forms (E0 needs A0..BF, F0 needs 90..BF), UTF-16 surrogates (ED stops at 9F)
  // and values past U+10FFFF (F4 stops at 8F). C0, C1 and F5..FF never lead a sequence.
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
  else if (b0 == 0xE0) { len = 3; lo = 0xA0; }
  else if (b0 >= 0xE1 && b0 <= 0xEC) len = 3;
  else if (b0 == 0xED) { len = 3; hi = 0x9F; }
  else if (b0 >= 0xEE && b0 <= 0xEF) len = 3;
  else if (b0 == 0xF0) { len = 4; lo = 0x90; }
  else if (b0 >= 0xF1 && b0 <= 0xF3) len = 4;
  else if (b0 == 0xF4) { len = 4; hi = 0x8F; }
  else return 0;
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const auto min = i == 1 ? lo : 0x80;
    const auto max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) return 0;
  }
  return len;
}

std::string lower_extension(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = name.rfind('.');
  // Only the last path segment is searched, so "v1.2/readme" has no extension and falls to
  // application/octet-stream.
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

std::string percent_decode(std::string_view path) {
  std::string raw;
  raw.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // An escape needs two more characters, so "%4" at the end, or "%zz", is copied as written.
    if (path[i] == '%' && i + 2 < path.size()) {
      const int hi = hex_value(path[i + 1]);
      const int lo = hex_value(path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        raw += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    raw += path[i];
  }
  std::string out;
  out.reserve(raw.size());
  std::string_view rest(raw);
  while (!rest.empty()) {
    const auto len = utf8_sequence_length(rest);
    // Only one byte is skipped per failure, so "%FF%41" yields U+FFFD followed by 'A', while
    // "%C3%A9" stays as é.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      rest.remove_prefix(1);
    } else {
      out += rest.substr(0, len);
      rest.remove_prefix(len);
    }
  }
  return out;
}

std::string asset_key_for(std::string_view relative_path) {
  std::string key;
  std::size_t start = 0;
  // Splits on both '/' and '\' and drops empty parts, so leading, trailing and doubled separators
  // vanish; input made only of separators gives "/".
  while (start <= relative_path.size()) {
    const auto end = relative_path.find_first_of("/\\", start);
    const auto part = relative_path.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!part.empty()) {
      key += '/';
      key += part;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string mime_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kTypes{{
      {"html", "text/html"},        {"htm", "text/html"},
      {"js", "text/javascript"},    {"mjs", "text/javascript"},
      {"css", "text/css"},          {"svg", "image/svg+xml"},
      {"png", "image/png"},         {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
      {"webp", "image/webp"},       {"ico", "image/x-icon"},
      {"json", "application/json"}, {"map", "application/json"},
      {"wasm", "application/wasm"}, {"woff2", "font/woff2"},
      {"woff", "font/woff"},        {"ttf", "font/ttf"},
      {"otf", "font/otf"},          {"txt", "text/plain"},
      {"xml", "application/xml"},
  }};
  const auto ext = lower_extension(key);
  for (const auto& [e, type] : kTypes)
    if (e == ext) return std::string(type);
  return "application/octet-stream";
}

std::optional<ServedPage> serve_page(const context::AssetStore& assets,
                                     std::string_view request_path, const MissLogger& on_miss) {
  // Only one trailing slash is removed. The first character of a non-empty decoded path is then
  // dropped as the root slash.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (path.empty()) path = "index.html";
  else path.erase(0, 1);

  // For "/auth/step1" the keys tried are /auth/step1, /auth/step1.html, /auth/step1/index.html and
  // /index.html, so an unknown path falls back to the document. on_miss hears each key that
  // missed, in that order.
  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html",
                                              "index.html"};
  for (const auto& candidate : candidates) {
    const auto key = asset_key_for(candidate);
    if (auto bytes = assets.get(key)) return ServedPage{key, std::move(*bytes), mime_type_for(key)};
    if (on_miss) on_miss(key);
  }
  return std::nullopt;
}

}  // namespace tavik::shell
