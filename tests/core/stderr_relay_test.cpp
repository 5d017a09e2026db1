#include "lib/stderr_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

#include "lib/token_redaction.h"
#include "support/temp_directory.h"
#include "util/atomic_file.h"

namespace tavik {
namespace {

std::string bracketed(std::string_view piece, bool ends_line) {
  return "[" + std::string(piece) + (ends_line ? "]" : "|");
}

std::string read_to_end(int fd) {
  std::string out;
  std::array<char, 4096> buffer{};
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
    out.append(buffer.data(), static_cast<std::size_t>(n));
  return out;
}

struct ChildRun {
  std::string stderr_text;  // everything that reached the child's own standard error
  std::string report;       // what the body reported
};

// Runs `body` in a child process whose standard error goes through the relay, after closing
// `closed_fd` (if any) as a program started with that stream closed would have it. The body
// writes what it saw to the report descriptor it is given. Answers once every writer of the
// child's standard error is gone, the relay included.
ChildRun relayed(const LineFilter& filter, const std::function<void(int report)>& body, int closed_fd = -1) {
  std::array<int, 2> err{};
  std::array<int, 2> rep{};
  if (::pipe2(err.data(), O_CLOEXEC) != 0 || ::pipe2(rep.data(), O_CLOEXEC) != 0) return {"no pipe", ""};
  UniqueFd err_read(err[0]);
  UniqueFd err_write(err[1]);
  UniqueFd report_read(rep[0]);
  UniqueFd report_write(rep[1]);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(err_write.get(), STDERR_FILENO);
    err_read.close();
    err_write.close();
    report_read.close();
    if (closed_fd >= 0) ::close(closed_fd);
    if (auto relayed = relay_stderr_lines(filter); !relayed) {
      (void)write_all(report_write.get(), "relay failed: " + relayed.error());
      ::_exit(2);
    }
    body(report_write.get());
    ::_exit(0);
  }
  err_write.close();
  report_write.close();
  ChildRun run;
  // Standard error first: the relay may fill its pipe, while a report is short.
  run.stderr_text = read_to_end(err_read.get());
  run.report = read_to_end(report_read.get());
  ::waitpid(child, nullptr, 0);
  return run;
}

ChildRun relayed(void (*body)()) {
  return relayed(&bracketed, [body](int) { body(); });
}

TEST(StderrRelay, PassesEveryLineThroughTheFilterTheLastOneUnfinishedToo) {
  EXPECT_EQ(relayed([] {
              std::fputs("one\ntwo ", stderr);
              std::fflush(stderr);
              (void)write_all(STDERR_FILENO, "continued\n\nlast");
            }).stderr_text,
            "[one]\n[two continued]\n[]\n[last]");
}

TEST(StderrRelay, KeepsTheLinesOfAProcessThatIsKilled) {
  EXPECT_EQ(relayed([] {
              (void)write_all(STDERR_FILENO, "last words\n");
              ::raise(SIGKILL);
            }).stderr_text,
            "[last words]\n");
}

TEST(StderrRelay, ReachesTheProcessesStartedLater) {
  EXPECT_EQ(relayed([] {
              if (std::system("echo from a child >&2") != 0) ::_exit(3);
            }).stderr_text,
            "[from a child]\n");
}

// The read boundaries fall where the pipe puts them; with full reads the line is cut inside
// the value. No value byte ('x', 'Q', '9' appear nowhere else) is printed wherever it falls.
TEST(StderrRelay, RedactsAValueInALineTooLongToHold) {
  const auto run = relayed(TokenRedactor(), [](int) {
    (void)write_all(STDERR_FILENO, std::string(69'629, '-') + "#token=xQ9xQ9xQ9&more=1\n");
  });
  EXPECT_EQ(run.stderr_text, std::string(69'629, '-') + "#token=[redacted]&more=1\n");
  EXPECT_EQ(run.stderr_text.find_first_of("xQ9"), std::string::npos);
}

// What a program started with one standard stream closed sees once the relay is set up.
void report_descriptors(int report) {
  std::string seen;
  // The relay is no child of this process: nothing is left to reap, now or later.
  int status = 0;
  const pid_t waited = ::waitpid(-1, &status, WNOHANG);
  seen += waited < 0 && errno == ECHILD ? "no children" : "a child: " + std::to_string(waited);
  struct stat err {};
  seen += ::fstat(STDERR_FILENO, &err) == 0 && S_ISFIFO(err.st_mode) ? ", stderr is a pipe" : ", stderr is not a pipe";
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO})
    if (::fcntl(fd, F_GETFD) < 0) seen += ", " + std::to_string(fd) + " closed";

  // A file opened now takes no standard descriptor, so nothing meant for standard error
  // reaches it.
  testing::TempDirectory dir("tavik-relay");
  const auto path = dir.path() / "opened-later";
  UniqueFd file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (file.get() <= STDERR_FILENO) seen += ", a file opened as " + std::to_string(file.get());
  (void)write_all(STDERR_FILENO, "GET /ws?token=xQ9\n");
  file.close();
  const auto written = read_file_if_exists(path);
  if (!written || !*written || !(*written)->empty()) seen += ", the file received a line";
  (void)write_all(report, seen);
}

TEST(StderrRelay, TakesTheStandardStreamsThatAreClosedAtStart) {
  struct Case {
    int closed;
    std::string printed;  // the original standard error of a program without one is /dev/null
  };
  for (const auto& c : {Case{STDIN_FILENO, "GET /ws?token=[redacted]\n"}, Case{STDOUT_FILENO, "GET /ws?token=[redacted]\n"},
                        Case{STDERR_FILENO, ""}}) {
    const auto run = relayed(TokenRedactor(), &report_descriptors, c.closed);
    EXPECT_EQ(run.report, "no children, stderr is a pipe") << "fd " << c.closed << " closed";
    EXPECT_EQ(run.stderr_text, c.printed) << "fd " << c.closed << " closed";
  }
}

}  // namespace
}  // namespace tavik
