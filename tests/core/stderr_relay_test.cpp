#include "lib/stderr_relay.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>

#include "util/atomic_file.h"

namespace tavik {
namespace {

std::string bracketed(std::string_view line) { return "[" + std::string(line) + "]"; }

// Runs `body` in a child process whose standard error goes through the relay, and answers
// everything that reached the child's own standard error once every writer is gone.
std::string relayed(void (*body)()) {
  std::array<int, 2> ends{};
  if (::pipe(ends.data()) != 0) return "no pipe";
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(write_end.get(), STDERR_FILENO);
    read_end.close();
    write_end.close();
    if (!relay_stderr_lines(&bracketed)) ::_exit(2);
    body();
    ::_exit(0);
  }
  write_end.close();
  std::string out;
  std::array<char, 4096> buffer{};
  for (ssize_t n; (n = ::read(read_end.get(), buffer.data(), buffer.size())) > 0;)
    out.append(buffer.data(), static_cast<std::size_t>(n));
  ::waitpid(child, nullptr, 0);
  return out;
}

TEST(StderrRelay, PassesEveryLineThroughTheFilterTheLastOneUnfinishedToo) {
  EXPECT_EQ(relayed([] {
              std::fputs("one\ntwo ", stderr);
              std::fflush(stderr);
              (void)write_all(STDERR_FILENO, "continued\n\nlast");
            }),
            "[one]\n[two continued]\n[]\n[last]");
}

TEST(StderrRelay, KeepsTheLinesOfAProcessThatIsKilled) {
  EXPECT_EQ(relayed([] {
              (void)write_all(STDERR_FILENO, "last words\n");
              ::raise(SIGKILL);
            }),
            "[last words]\n");
}

TEST(StderrRelay, ReachesTheProcessesStartedLater) {
  EXPECT_EQ(relayed([] {
              if (std::system("echo from a child >&2") != 0) ::_exit(3);
            }),
            "[from a child]\n");
}

}  // namespace
}  // namespace tavik
