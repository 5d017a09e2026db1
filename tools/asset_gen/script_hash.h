#pragma once
// The script hash list entry of a file: "'sha256-" + Base64(SHA-256(bytes)) + "'".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavik::tools {

std::string script_hash(std::span<const std::uint8_t> bytes);
// Scripts are the .js and .mjs files.
bool is_script_key(std::string_view key);

}  // namespace tavik::tools
