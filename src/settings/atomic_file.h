#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tavik::settings {

// Reads the whole file; the error is the system's text.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// Replaces the file's content as one step: the text goes to a temporary file in the same
// directory, is flushed to disk and renamed over the target, so readers see the old or
// the new content, never a torn one. A target that exists but cannot be opened for
// writing (a read-only file) is left alone and reported. The error is the system's text.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace tavik::settings
