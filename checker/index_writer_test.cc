/*
 * Sends index lines through an FdWriter into a MemoryStream and compares the bytes that arrive.
 */
#include "checker/index_writer.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdint>
#include <string>

#include "base/fd_writer.h"
#include "tests/support/test_files.h"

using testing_support::MemoryStream;

namespace {

TEST(WriteIndexLineTest, Format) {
  struct Case {
    std::string word;
    std::uint64_t offset;
    std::string expected;
  };
  // Offset 0 still gives one digit; the largest gives 16, which with the blank and the line feed
  // fill the 18 bytes of line_end.
  const Case cases[] = {
      {"apple", 0, "apple 0\n"},
      {"fig", 0x1e, "fig 1e\n"},
      {"Kiwi", 0x3b, "Kiwi 3b\n"},
      {"big", 0x80000000, "big 80000000\n"},
      {"huge", 0x123456789ab, "huge 123456789ab\n"},
      {"max", ~std::uint64_t{0}, "max ffffffffffffffff\n"},
  };
  for (const Case& c : cases) {
    MemoryStream out;
    FdWriter writer(fileno(out.file()));
    write_index_line(c.word, c.offset, &writer);
    // Flushed first, because the comparison reads the stream, not the writer.
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(c.expected, out.contents()) << c.word;
  }
}

}  // namespace
