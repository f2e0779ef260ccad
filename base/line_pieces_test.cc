#include "base/line_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each piece as its bytes, then "|" where a line feed ended it.
std::string pieces(std::string_view block, int stop_after = -1) {
  std::string out;
  int calls = 0;
  const bool all =
      for_each_line_piece(block, [&](std::string_view piece, bool ends_line) {
        out.push_back('[');
        out.append(piece);
        out.append(ends_line ? "]|" : "]");
        return ++calls != stop_after;
      });
  if (!all) out += " stopped";
  return out;
}

TEST(LinePiecesTest, CutAtEachLineFeed) {
  struct Case {
    const char* block;
    const char* pieces;
  } const cases[] = {
      {"", ""},
      {"abc", "[abc]"},
      {"\n", "[]|"},
      {"a\nb", "[a]|[b]"},
      {"a\nb\n", "[a]|[b]|"},
      {"\n\nx", "[]|[]|[x]"},
      {"a\rb\n", "[a\rb]|"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.pieces, pieces(c.block)) << c.block;
  EXPECT_EQ("[a]|[b]| stopped", pieces("a\nb\nc", 2));
  EXPECT_EQ("[a]|[b] stopped", pieces("a\nb", 2));
  // The bytes after a NUL byte are bytes like any other.
  EXPECT_EQ(std::string("[a\0b]|", 6), pieces(std::string_view("a\0b\n", 4)));
}

}  // namespace
