#pragma once
// Maps a request path of the page server to an asset of the page: trailing slash,
// percent-decoding, then the path, path.html, path/index.html and index.html in turn.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/application_context.h"

namespace tavik::shell {

struct ServedPage {
  std::string key;  // the asset key that answered ("/index.html")
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
};

// Percent-decodes `path`; malformed UTF-8 becomes U+FFFD.
std::string percent_decode(std::string_view path);

// "auth\\step1" and "auth//step1" both become "/auth/step1".
std::string asset_key_for(std::string_view relative_path);

std::string mime_type_for(std::string_view key);

using MissLogger = std::function<void(const std::string& candidate)>;

// The asset that answers `request_path`, or nothing when even the document is missing.
std::optional<ServedPage> serve_page(const context::AssetStore& assets,
                                     std::string_view request_path,
                                     const MissLogger& on_miss = {});

}  // namespace tavik::shell
