#pragma once
// Where the transcription's report lines go: standard output and standard error in the
// program, a recorder in tests. Each call writes one whole line.

#include <string_view>

namespace tavik::audio {

class Console {
 public:
  virtual ~Console() = default;
  virtual void out(std::string_view line) = 0;
  virtual void err(std::string_view line) = 0;
};

// Writes each line in one piece and flushes it, so lines from different threads do not
// interleave and nothing waits in a buffer when the program is stopped.
class StandardConsole final : public Console {
 public:
  void out(std::string_view line) override;
  void err(std::string_view line) override;
};

}  // namespace tavik::audio
