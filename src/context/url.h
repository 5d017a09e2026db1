#pragma once
// A small absolute-URL parser for addresses that the build takes from configuration.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tavik::context {

struct Url {
  std::string scheme;  // lower case
  std::string host;    // lower case; empty for "mailto:" style addresses
  std::optional<std::uint16_t> port;
  std::string path;  // "/" when an authority is present and no path follows
  std::string query;
  std::string fragment;
};

Result<Url> parse_url(std::string_view text);

}  // namespace tavik::context
