#pragma once
// The page server's mapping from a request path to an embedded asset. Any address that is
// not a real file (a route of the page) is answered with the document "/index.html".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/application_context.h"

namespace tavik::context {

struct ServedAsset {
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
};

// The asset key a relative path names: split at "/" and "\", empty parts dropped, joined
// under a leading "/" ("auth//step1" -> "/auth/step1").
std::string asset_key_for(std::string_view relative_path);

// Nothing only when even "index.html" is missing or does not decode.
std::optional<ServedAsset> serve_asset(const AssetStore& store, std::string_view request_path);

}  // namespace tavik::context
