/*
 * Splits buffered bytes at each '\n' and filters each complete line, keeping the unfinished tail
 * in pending_ across calls.
 */
#include "lib/line_buffer.h"

namespace tavik {

std::string LineBuffer::take(std::string_view bytes) {
  pending_.append(bytes);
  std::string out;
  std::size_t start = 0;
  for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n', start)) {
    out.append(filter_(std::string_view(pending_).substr(start, end - start), true)).push_back('\n');
    start = end + 1;
    cut_ = false;
  }
  // Keeps only the unfinished tail: "ab\ncd" leaves "cd".
  pending_.erase(0, start);
  if (pending_.size() > kMaxLineBytes) {
    out.append(filter_(pending_, false));
    pending_.clear();
    cut_ = true;
  }
  return out;
}

std::string LineBuffer::finish() {
  // A line cut just before the stream ends still gets an empty last piece, so the filter sees
  // ends_line.
  if (pending_.empty() && !cut_) return {};
  std::string out = filter_(pending_, true);
  pending_.clear();
  cut_ = false;
  return out;
}

}  // namespace tavik
