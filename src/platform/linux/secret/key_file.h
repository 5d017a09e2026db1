#pragma once
// The fallback home of the sealing key: a file readable only by the user, next to the
// store files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tavik::secret {

// A fresh random key of the sealing size.
Result<std::string> generate_key();

// Reads the key from `path`, creating the file with a new key (mode 0600) when it is
// missing or does not hold a key. A file that exists but cannot be read is an error:
// the files its key sealed would be lost with it.
Result<std::string> load_or_create_key_file(const std::filesystem::path& path);

// The key as the text kept in the vault and the key file (base64).
std::string key_to_text(std::string_view key);
// The key such text holds; nothing unless it is base64 of exactly a key's bytes.
std::optional<std::string> key_from_text(std::string_view text);

// Reads an existing key file; nothing when there is none or it holds no valid key, an
// error when it exists but cannot be read.
Result<std::optional<std::string>> read_key_file(const std::filesystem::path& path);

}  // namespace tavik::secret
