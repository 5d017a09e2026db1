/*
 * Checks that print_stdout_line and print_stderr_line deliver a line far longer than BUFSIZ in one
 * piece, after text still buffered in the C stream, and end each line with a newline.
 * CapturedStream points the stream's descriptor at a tmpfile for its lifetime and reads back what
 * arrived there. The suite runs once per stream, and each instance is named after it.
 */
#include "util/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace tavik {
namespace {

// Points one standard stream's descriptor at a temporary file for the test's length.
class CapturedStream {
 public:
  // Flushing first sends earlier output to the real destination; dup saves the original descriptor
  // so the destructor can restore it after dup2 redirects it.
  explicit CapturedStream(std::FILE* stream) : stream_(stream), fd_(fileno(stream)), file_(std::tmpfile()) {
    std::fflush(stream_);
    saved_ = ::dup(fd_);
    ::dup2(fileno(file_), fd_);
  }
  // The destructor flushes again so that buffered text lands in the temp file, not on the restored
  // descriptor.
  ~CapturedStream() {
    std::fflush(stream_);
    ::dup2(saved_, fd_);
    ::close(saved_);
    std::fclose(file_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  // pread takes an explicit offset, so reading back does not move the file position that the
  // redirected descriptor shares for later writes.
  std::string text() const {
    std::string all;
    char chunk[4096];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(fileno(file_), chunk, sizeof chunk, at);
      if (got <= 0) return all;
      all.append(chunk, static_cast<std::size_t>(got));
      at += got;
    }
  }

 private:
  std::FILE* stream_;
  int fd_;
  std::FILE* file_;
  int saved_ = -1;
};

struct StreamCase {
  const char* name;
  std::FILE* (*stream)();
  void (*print)(std::string_view);
};

class ConsoleTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ConsoleTest, ALineLongerThanTheStreamBufferArrivesWholeAfterWhatWasWrittenBefore) {
  // Five buffers plus 7 bytes forces the line past any single buffer fill, with an uneven
  // remainder.
  const std::string line(5 * BUFSIZ + 7, 'x');
  CapturedStream captured(GetParam().stream());
  // Text still in the stream's buffer must not be overtaken by the line.
  std::fputs("before ", GetParam().stream());
  GetParam().print(line);
  // An empty line yields only "\n", which is why the expected text ends in two newlines.
  GetParam().print("");
  // The text is read before the destructor flushes, so the print calls themselves must have pushed
  // "before " and the line out of the stream buffer.
  EXPECT_EQ(captured.text(), "before " + line + "\n\n");
}

INSTANTIATE_TEST_SUITE_P(Streams, ConsoleTest,
                         ::testing::Values(StreamCase{"stdout", [] { return stdout; }, print_stdout_line},
                                           StreamCase{"stderr", [] { return stderr; }, print_stderr_line}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik
