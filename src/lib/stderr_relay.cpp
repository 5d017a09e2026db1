#include "lib/stderr_relay.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "util/atomic_file.h"
#include "util/os_error.h"

namespace tavik {
namespace {

// A line longer than this goes out in parts, so that text without line ends cannot grow
// the relay without bound.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

// Copies `in` to `out` line by line through `filter` until every writer of `in` is gone.
// A failed write drops the line but the pipe is still drained, so writers never block.
void relay_lines(int in, int out, LineFilter filter) {
  std::string pending;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer.data(), static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
      (void)write_all(out, filter(std::string_view(pending).substr(start, end - start)) + '\n');
      start = end + 1;
    }
    pending.erase(0, start);
    if (pending.size() > kMaxLineBytes) {
      (void)write_all(out, filter(pending));
      pending.clear();
    }
  }
  if (!pending.empty()) (void)write_all(out, filter(pending));
}

Error failed(const char* step) { return make_error(std::string(step) + ": " + os_error_text(errno)); }

}  // namespace

Result<void> relay_stderr_lines(LineFilter filter) {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return failed("cannot create a pipe");
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  UniqueFd original(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
  if (!original) return failed("cannot duplicate standard error");
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) return failed("cannot start the relay");
  if (pid == 0) {
    // The relay ends with the pipe, not with the terminal's signals: it still has the
    // program's last lines to pass on.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal, SIG_IGN);
    ::prctl(PR_SET_NAME, "stderr-relay");
    // Nor does it keep the program's other streams open for whoever reads them.
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    write_end.close();
    relay_lines(read_end.get(), original.get(), filter);
    ::_exit(0);
  }
  // Standard error keeps no close-on-exec flag: the processes this one starts write there too.
  if (::dup2(write_end.get(), STDERR_FILENO) < 0) return failed("cannot redirect standard error");
  return {};
}

}  // namespace tavik
