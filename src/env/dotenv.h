#pragma once
// The `.env` loader: finds a `.env` file in a directory or the nearest of its parents and
// adds its variables to the process environment. Variables already set keep their value.
//
// Line syntax: `KEY=value`, optionally preceded by `export `; blank lines and lines
// starting with `#` are skipped. Values may be unquoted (a ` #` starts a comment, outer
// whitespace is trimmed), in single quotes (taken literally) or in double quotes (with
// the escapes \n \r \t \" \\ \$); quoted values may span lines.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik::env {

struct ParsedEnv {
  std::vector<std::pair<std::string, std::string>> entries;  // in file order
  std::optional<std::string> error;  // the first line that could not be parsed
};

// Parses up to the first bad line; the entries before it are kept.
ParsedEnv parse_env_text(std::string_view text);

// The first regular file named `.env` in `start` or one of its parents.
std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start);

// Loads the nearest `.env` above `start` into the environment. Returns how many variables
// were set; every failure (no file, unreadable, bad line) is silent.
std::size_t load_env_file_from(const std::filesystem::path& start);

// Same, starting at the working directory.
std::size_t load_env_file();

}  // namespace tavik::env
