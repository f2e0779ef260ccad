#include "spellcheck_lsp/text_document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "é" is two UTF-8 bytes and one UTF-16 unit; "😀" (U+1F600) four bytes
// and two UTF-16 units.
constexpr char kText[] = "ab\xC3\xA9z\r\nx\xF0\x9F\x98\x80y\rq\n";

TEST(OffsetOf, PositionsInBothEncodings) {
  // The offsets are bytes of kText: é is at 2, z at 4, the "\r\n" at 5, 😀 at 8, y at 12 and the
  // lone "\r" at 13.
  struct Case {
    std::uint64_t line, character;
    PositionEncoding encoding;
    std::size_t offset;
    PositionFit fit;
  } cases[] = {
      {0, 0, PositionEncoding::kUtf16, 0, PositionFit::kInside},
      {0, 3, PositionEncoding::kUtf16, 4, PositionFit::kInside},  // z
      {0, 4, PositionEncoding::kUtf8, 4, PositionFit::kInside},   // z
      {0, 3, PositionEncoding::kUtf8, 2, PositionFit::kInside},   // in é
      {0, 4, PositionEncoding::kUtf16, 5, PositionFit::kInside},  // \r
      {0, 9, PositionEncoding::kUtf16, 5, PositionFit::kPastLine},
      {1, 1, PositionEncoding::kUtf16, 8, PositionFit::kInside},   // 😀
      {1, 2, PositionEncoding::kUtf16, 8, PositionFit::kInside},   // inside it
      {1, 3, PositionEncoding::kUtf16, 12, PositionFit::kInside},  // y
      {1, 5, PositionEncoding::kUtf8, 12, PositionFit::kInside},   // y
      {2, 0, PositionEncoding::kUtf16, 14, PositionFit::kInside},  // after \r
      {3, 0, PositionEncoding::kUtf16, 16, PositionFit::kInside},  // last line
      {4, 0, PositionEncoding::kUtf16, 16, PositionFit::kPastText},
      {99, 7, PositionEncoding::kUtf8, 16, PositionFit::kPastText},
  };
  for (const Case& c : cases) {
    // Left unset on purpose of the check below: offset_of has to write it on each path, the early
    // return for kPastText included.
    PositionFit fit;
    EXPECT_EQ(c.offset,
              offset_of(kText, {c.line, c.character}, c.encoding, &fit))
        << c.line << ":" << c.character;
    EXPECT_EQ(c.fit, fit) << c.line << ":" << c.character;
  }
}

TEST(PositionCursor, OffsetsInOrder) {
  // The offsets must ascend, since each cursor serves all the cases and only moves forward. At
  // offset 12, x and 😀 lie before y on its line: 1 + 2 units in UTF-16, 1 + 4 bytes in UTF-8.
  struct Case {
    std::size_t offset;
    std::uint64_t line, utf16, utf8;
  } cases[] = {
      {0, 0, 0, 0}, {2, 0, 2, 2},  {4, 0, 3, 4},  {5, 0, 4, 5},  {7, 1, 0, 0},
      {8, 1, 1, 1}, {12, 1, 3, 5}, {14, 2, 0, 0}, {16, 3, 0, 0},
  };
  PositionCursor utf16(kText, PositionEncoding::kUtf16);
  PositionCursor utf8(kText, PositionEncoding::kUtf8);
  for (const Case& c : cases) {
    const TextPosition a = utf16.position_of(c.offset);
    const TextPosition b = utf8.position_of(c.offset);
    EXPECT_EQ(c.line, a.line) << c.offset;
    EXPECT_EQ(c.utf16, a.character) << c.offset;
    EXPECT_EQ(c.line, b.line) << c.offset;
    EXPECT_EQ(c.utf8, b.character) << c.offset;
  }
}

TEST(TextDocument, ReplaceGrowsAndShrinks) {
  TextDocument doc;
  // The document has no block yet, so this also covers growth from null.
  ASSERT_TRUE(doc.replace(0, 0, "hello"));
  // The first edit left room for 8 bytes; 11 and the NUL need 12, so the block grows again. The
  // next edit keeps the size and works in place.
  ASSERT_TRUE(doc.replace(5, 5, " world"));
  ASSERT_TRUE(doc.replace(0, 1, "J"));
  EXPECT_EQ("Jello world", doc.text());
  ASSERT_TRUE(doc.replace(4, 11, ""));
  EXPECT_EQ("Jell", doc.text());
  ASSERT_TRUE(doc.assign(std::string(100000, 'a')));
  // Removes 99998 bytes and adds one, leaving the first and the last "a" around the "b".
  ASSERT_TRUE(doc.replace(1, 99999, "b"));
  EXPECT_EQ("aba", doc.text());
}

}  // namespace
