#include "lib/stderr_relay.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "util/atomic_file.h"
#include "util/os_error.h"

namespace tavik {
namespace {

// Copies `in` to `out` line by line through `filter` until every writer of `in` is gone.
// A failed write drops its lines but the pipe is still drained, so writers never block.
void relay_lines(int in, int out, LineFilter filter) {
  LineBuffer lines(std::move(filter));
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    (void)write_all(out, lines.take(std::string_view(buffer.data(), static_cast<std::size_t>(n))));
  }
  (void)write_all(out, lines.finish());
}

Error failed(const char* step) { return make_error(std::string(step) + ": " + os_error_text(errno)); }

// A closed standard descriptor is taken by the next descriptor this process opens: the
// relay's own pipe, or any file, which would then receive what is meant for the stream.
Result<void> occupy_standard_descriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Without close-on-exec: the processes this one starts inherit their standard streams.
    UniqueFd null(::open("/dev/null", O_RDWR));
    if (!null || (null.get() != fd && ::dup2(null.get(), fd) < 0))
      return failed("cannot open /dev/null for a closed standard stream");
    // The lowest free descriptor, which `fd` is once the ones below it are taken.
    if (null.get() == fd) (void)null.release();
  }
  return {};
}

// In the relay process: it ends with the pipe, not with the terminal's signals, as it
// still has the program's last lines to pass on.
[[noreturn]] void run_relay(UniqueFd read_end, UniqueFd original, LineFilter filter) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal, SIG_IGN);
  ::prctl(PR_SET_NAME, "stderr-relay");
  // Nor does it keep the program's other streams open for whoever reads them.
  ::close(STDIN_FILENO);
  ::close(STDOUT_FILENO);
  relay_lines(read_end.get(), original.get(), std::move(filter));
  ::_exit(0);
}

// Waits for the short-lived middle process that starts the relay: this leaves no child
// behind, and the relay, orphaned, is reaped by the system when it ends.
Result<void> reap_middle(pid_t middle) {
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0) {
    if (errno != EINTR) return failed("cannot confirm the relay's start");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return make_error("cannot start the relay");
  return {};
}

}  // namespace

Result<void> relay_stderr_lines(LineFilter filter) {
  if (auto occupied = occupy_standard_descriptors(); !occupied) return occupied;
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return failed("cannot create a pipe");
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  UniqueFd original(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
  if (!original) return failed("cannot duplicate standard error");
  std::fflush(stderr);
  const pid_t middle = ::fork();
  if (middle < 0) return failed("cannot start the relay");
  if (middle == 0) {
    write_end.close();
    const pid_t relay = ::fork();
    if (relay == 0) run_relay(std::move(read_end), std::move(original), std::move(filter));
    ::_exit(relay < 0 ? 1 : 0);
  }
  if (auto started = reap_middle(middle); !started) return started;
  // Standard error keeps no close-on-exec flag: the processes this one starts write there too.
  if (::dup2(write_end.get(), STDERR_FILENO) < 0) return failed("cannot redirect standard error");
  return {};
}

}  // namespace tavik
