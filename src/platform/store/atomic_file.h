#pragma once
// File operations the store needs to keep its files whole: reading a file that may be
// missing, replacing a file atomically, and making a private directory. Errors name the
// step and the file.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/atomic_file.h"
#include "util/result.h"

namespace tavik::store {

using tavik::read_file_if_exists;

// Replaces `target` atomically (see tavik::replace_file_atomically) with a file of `mode`,
// and flushes the directory so the replacement survives a crash.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                                   mode_t mode);

// Like write_file_atomically, but never replaces an existing file: answers false when
// `target` already exists (another writer got there first).
Result<bool> write_file_if_absent(const std::filesystem::path& target, std::string_view contents,
                                  mode_t mode);

// Creates the directory (and missing parents) readable only by the user.
Result<void> ensure_private_directory(const std::filesystem::path& directory);

}  // namespace tavik::store
