#pragma once
// File operations the store needs to keep its files whole: reading a file that may be
// missing, replacing a file atomically, keeping a file aside, and making a private
// directory. Errors name the step and the file.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/atomic_file.h"
#include "util/private_directory.h"
#include "util/result.h"

namespace tavik::store {

using tavik::make_private_directory;
using tavik::read_file_if_exists;

// Replaces `target` atomically (see tavik::replace_file_atomically) with a file of `mode`,
// and flushes the directory so the replacement survives a crash.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                                   mode_t mode);

// Like write_file_atomically, but never replaces an existing file: answers false when
// `target` already exists (another writer got there first).
Result<bool> write_file_if_absent(const std::filesystem::path& target, std::string_view contents,
                                  mode_t mode);

// Gives the file at `target` a second name, its own name followed by `suffix` (and "-1",
// "-2", ... when that is taken), so it survives a later replacement of `target`. Never
// replaces an existing file. Answers the new path.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& target, std::string_view suffix);

}  // namespace tavik::store
