#pragma once
// The at-rest envelope of store files: AES-256-GCM under a 256-bit key, with a random
// 96-bit nonce and the file name bound as additional authenticated data, so a sealed
// file moved to another name does not open.
//
// Layout: "TVKSEAL" | version (1 byte, 1) | nonce (12) | tag (16) | ciphertext.
// A store file in the clear is a JSON object and never starts with the magic.

#include <string>
#include <string_view>

#include "util/result.h"

namespace tavik::store {

inline constexpr std::string_view kSealMagic = "TVKSEAL";
inline constexpr unsigned char kSealVersion = 1;
inline constexpr std::size_t kSealKeySize = 32;

// Whether the bytes carry the envelope's magic and version (not whether they open).
bool is_sealed(std::string_view bytes);

Result<std::string> seal(std::string_view key, std::string_view plaintext, std::string_view file_name);
Result<std::string> unseal(std::string_view key, std::string_view sealed, std::string_view file_name);

}  // namespace tavik::store
