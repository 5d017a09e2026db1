#pragma once
// File input and output for the generators. Every failure names the file; the generators
// report it and end with a non-zero status so the build stops.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace tavik::tools {

// What a generator throws for bad input; main() prints it.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
std::string read_text(const std::filesystem::path& path);
Json read_json(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void write_text(const std::filesystem::path& path, std::string_view text);

// Runs a generator's body, turning errors into a message on stderr and exit status 1.
int run_tool(std::string_view tool_name, int (*body)(int, char**), int argc, char** argv);

}  // namespace tavik::tools
