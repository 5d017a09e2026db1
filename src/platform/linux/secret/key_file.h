#pragma once
// The fallback home of the sealing key: a file readable only by the user, next to the
// store files.

#include <filesystem>
#include <string>

#include "util/result.h"

namespace tavik::secret {

// A fresh random key of the sealing size.
Result<std::string> generate_key();

// Reads the key from `path`, creating the file with a new key (mode 0600) when it is
// missing or does not hold a key.
Result<std::string> load_or_create_key_file(const std::filesystem::path& path);

// Reads an existing key file; nothing when there is none or it holds no valid key.
std::optional<std::string> read_key_file(const std::filesystem::path& path);

}  // namespace tavik::secret
