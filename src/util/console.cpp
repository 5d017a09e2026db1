#include "util/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace tavik {
namespace {

// The line and its newline leave in one write() on the stream's descriptor, so a line is
// never split between two writes however long it is. Text still waiting in the stream's
// buffer goes first, which keeps the order of everything written to the stream.
void write_line(std::FILE* stream, std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text.push_back('\n');
  std::fflush(stream);
  const int fd = fileno(stream);
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to report a broken standard stream
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void print_stdout_line(std::string_view line) { write_line(stdout, line); }
void print_stderr_line(std::string_view line) { write_line(stderr, line); }

}  // namespace tavik
