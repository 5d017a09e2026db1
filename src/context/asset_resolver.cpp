/*
 * Maps a request path to an embedded asset. The path loses one trailing slash, is percent-decoded
 * and made valid UTF-8, then loses its first character. The result is tried as is, with ".html",
 * with "/index.html", and finally as the document "index.html". The first key the store returns
 * wins, and its content type comes from that key. For example, "/about/" becomes "about" and tries
 * "/about", "/about.html", "/about/index.html" and "/index.html".
 */
#include "context/asset_resolver.h"

#include <algorithm>
#include <array>

#include "context/content_type.h"
#include "context/percent_decoding.h"

namespace tavik::context {
namespace {

constexpr std::string_view kDocument = "index.html";

// Length of the UTF-8 sequence that starts `text` (the text is valid UTF-8 here).
std::size_t first_char_length(std::string_view text) {
  // Callers pass non-empty text. A lead byte at 0xF0 or above starts 4 bytes, 0xE0 or above 3,
  // 0xC0 or above 2, and anything else counts as 1; the min clamps a short tail.
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = 1;
  if (lead >= 0xF0) length = 4;
  else if (lead >= 0xE0) length = 3;
  else if (lead >= 0xC0) length = 2;
  return std::min(length, text.size());
}

}  // namespace

std::string asset_key_for(std::string_view relative_path) {
  std::string key;
  std::size_t start = 0;
  // The "<=" lets the segment after the last separator be taken; once start passes the end, the
  // loop stops. An empty path yields "/".
  while (start <= relative_path.size()) {
    std::size_t end = relative_path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative_path.size();
    if (end > start) {
      key += '/';
      key.append(relative_path.substr(start, end - start));
    }
    start = end + 1;
  }
  return key.empty() ? std::string("/") : key;
}

std::optional<ServedAsset> serve_asset(const AssetStore& store, std::string_view request_path) {
  std::string_view path = request_path;
  // Only one trailing slash is removed, so "/a//" keeps one and the empty part is dropped later.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);

  std::string decoded = utf8_lossy(percent_decode(path));
  // The dropped first character is normally the leading "/"; an empty path, the root, asks for the
  // document.
  std::string relative = decoded.empty() ? std::string(kDocument)
                                         : decoded.substr(first_char_length(decoded));

  // Order matters: an exact file beats a page named "x.html", which beats a folder's index, and
  // the document is the fallback for page routes.
  const std::array<std::string, 4> candidates{relative, relative + ".html", relative + "/index.html",
                                              std::string(kDocument)};
  for (const auto& candidate : candidates) {
    const std::string key = asset_key_for(candidate);
    if (auto bytes = store.get(key)) return ServedAsset{std::move(*bytes), content_type_for(key)};
  }
  return std::nullopt;
}

}  // namespace tavik::context
