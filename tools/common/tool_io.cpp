/*
 * Carries out the generators' file I/O. It reads whole files as bytes, text or parsed JSON, and it
 * writes bytes or text after creating parent directories. Each failure becomes a ToolError that
 * names the path. run_tool catches any std::exception from a generator body, prints it with the
 * tool name and returns 1.
 */
#include "common/tool_io.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace tavik::tools {

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError("cannot open " + path.string());
  // The extra parentheses keep this from parsing as a function declaration; istreambuf_iterator
  // copies every byte and skips no whitespace.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() is checked, because reaching end of file sets eof and fail as a normal outcome.
  if (in.bad()) throw ToolError("cannot read " + path.string());
  return bytes;
}

std::string read_text(const std::filesystem::path& path) {
  const auto bytes = read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

Json read_json(const std::filesystem::path& path) {
  try {
    return Json::parse(read_text(path));
  } catch (const Json::parse_error& e) {
    // Parse errors are wrapped with the file path; an open or read failure is already a ToolError
    // and passes through.
    throw ToolError(path.string() + ": not valid JSON: " + e.what());
  }
}

void write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  // trunc replaces any earlier contents of the file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ToolError("cannot create " + path.string());
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Checking the flush also catches a failure of the write above it.
  if (!out.flush()) throw ToolError("cannot write " + path.string());
}

void write_text(const std::filesystem::path& path, std::string_view text) {
  write_bytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

int run_tool(std::string_view tool_name, int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << tool_name << ": error: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace tavik::tools
