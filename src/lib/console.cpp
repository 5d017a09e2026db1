/*
 * Writes a line plus '\n' to stdout or stderr with a single fwrite, then flushes, so each line
 * goes out at once.
 */
#include "lib/console.h"

#include <cstdio>
#include <string>

namespace tavik {
namespace {

void write_line(std::FILE* stream, std::string_view line) {
  std::string text;
  // Room for the line end too.
  text.reserve(line.size() + 1);
  text.append(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void print_stdout_line(std::string_view line) { write_line(stdout, line); }
void print_stderr_line(std::string_view line) { write_line(stderr, line); }

}  // namespace tavik
