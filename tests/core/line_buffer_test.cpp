#include "lib/line_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik {
namespace {

// Shows each piece with how it was passed on: "[line]" for a last piece, "[part|" for one
// that a later piece continues.
std::string marked(std::string_view piece, bool ends_line) {
  return "[" + std::string(piece) + (ends_line ? "]" : "|");
}

TEST(LineBuffer, PassesCompleteLinesWhateverTheChunks) {
  LineBuffer lines(&marked);
  EXPECT_EQ(lines.take("one\ntw"), "[one]\n");
  EXPECT_EQ(lines.take("o"), "");
  EXPECT_EQ(lines.take("\n\nthree"), "[two]\n[]\n");
  EXPECT_EQ(lines.finish(), "[three]");
  EXPECT_EQ(lines.finish(), "");
}

TEST(LineBuffer, PassesALineLongerThanTheLimitInPieces) {
  const std::string limit(LineBuffer::kMaxLineBytes, 'a');
  LineBuffer lines(&marked);
  EXPECT_EQ(lines.take(limit), "") << "a line of exactly the limit is held";
  EXPECT_EQ(lines.take("b"), "[" + limit + "b|");
  EXPECT_EQ(lines.take("c\nd"), "[c]\n");
  EXPECT_EQ(lines.finish(), "[d]");

  // Cut just before the stream ends: the line still gets its last, empty, piece.
  LineBuffer cut(&marked);
  EXPECT_EQ(cut.take(limit + "b"), "[" + limit + "b|");
  EXPECT_EQ(cut.finish(), "[]");
}

}  // namespace
}  // namespace tavik
