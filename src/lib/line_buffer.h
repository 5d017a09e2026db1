#pragma once
// Turns bytes read in chunks of any size into lines passed through a filter. A line longer
// than kMaxLineBytes goes to the filter in pieces, so that text without line ends cannot
// grow the buffer without bound; the filter is told which piece ends a line.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavik {

// Answers what to print for one piece of a line: the whole line (without its line end), or
// one of the parts of a line too long to hold, in order. `ends_line`: the line's last piece.
using LineFilter = std::function<std::string(std::string_view piece, bool ends_line)>;

class LineBuffer {
 public:
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  explicit LineBuffer(LineFilter filter) : filter_(std::move(filter)) {}

  // The next bytes read; answers what to print for them: each line they complete, with its
  // line end, and a piece of a line that has grown past the limit.
  std::string take(std::string_view bytes);

  // The stream has ended: what to print for a last line without a line end (its last piece
  // is empty when the line was cut just before the end).
  std::string finish();

 private:
  LineFilter filter_;
  std::string pending_;
  bool cut_ = false;  // a piece of the pending line has gone out already
};

}  // namespace tavik
