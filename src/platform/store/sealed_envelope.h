#pragma once
// The at-rest envelope of store files: AES-256-GCM under a 256-bit key, with a random
// 96-bit nonce and the file name bound as additional authenticated data, so a sealed
// file moved to another name does not open.
//
// Layout, version 2: "TVKSEAL" | 2 | key id (8) | nonce (12) | tag (16) | ciphertext.
// The key id names the key that sealed the file (see key_id), so a reader holding
// several keys knows which one opens it. Version 1, written before, has no key id:
// "TVKSEAL" | 1 | nonce | tag | ciphertext; it still opens, with any key that fits.
// The header is authenticated with the name. A store file in the clear is a JSON object
// and never starts with the magic.

#include <string>
#include <string_view>

#include "util/result.h"

namespace tavik::store {

inline constexpr std::string_view kSealMagic = "TVKSEAL";
inline constexpr unsigned char kSealVersion = 2;  // what seal() writes
inline constexpr std::size_t kSealKeySize = 32;
inline constexpr std::size_t kKeyIdSize = 8;

// Whether the bytes carry the envelope's magic and a known version (not whether they open).
bool is_sealed(std::string_view bytes);

// The id an envelope carries for `key`: a one-way digest of it, safe to keep in the clear.
std::string key_id(std::string_view key);

Result<std::string> seal(std::string_view key, std::string_view plaintext, std::string_view file_name);
// Fails at once, without decrypting, when the envelope names another key.
Result<std::string> unseal(std::string_view key, std::string_view sealed, std::string_view file_name);

}  // namespace tavik::store
