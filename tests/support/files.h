#pragma once
// Raw file access for tests that look at what the code wrote, or plant what it reads.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavik::testing {

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Replaces the file's content, creating its directory when missing.
void write_file(const std::filesystem::path& path, std::string_view content);
// The permission bits of the file, or 0 when it does not exist.
unsigned file_mode(const std::filesystem::path& path);

}  // namespace tavik::testing
