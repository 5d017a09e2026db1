/*
 * Picks a MIME type from the extension of the last path component, matched case-insensitively
 * against a fixed table by linear scan. A name with no dot, or with an unlisted extension, gets
 * "application/octet-stream".
 */
#include "context/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tavik::context {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},  // module scripts are refused under any non-script type
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"gif", "image/gif"},
    {"ico", "image/vnd.microsoft.icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain"},
}};

}  // namespace

std::string content_type_for(std::string_view path) {
  // Searching for the dot only after the last slash keeps "/v1.2/readme" from having the extension
  // "2/readme". As an example, "/assets/App.JS" gives the name "App.JS" and the extension "js", so
  // the type is "text/javascript". A name ending in "." has an empty extension and falls through.
  const auto slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kTypes)
    if (known == ext) return std::string(type);
  return "application/octet-stream";
}

}  // namespace tavik::context
