#include "checker/index_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/byte_buffer.h"
#include "base/byte_reader.h"
#include "tests/support/test_files.h"

using testing_support::MemoryFile;

namespace {

using Pairs = std::vector<std::pair<std::string, std::uint64_t>>;

// Every pair that repeated reads take from `bytes`.
Pairs read_pairs(const std::string& bytes) {
  MemoryFile file(bytes);
  ByteReader in(file.fd());
  Pairs pairs;
  ByteBuffer word;
  std::uint64_t number = 0;
  while (read_word_and_hex(in, &word, &number) == 1) {
    pairs.emplace_back(word.view(), number);
    if (pairs.size() > 100) break;  // a read that never ends is a fault
  }
  return pairs;
}

TEST(ReadWordAndHexTest, Cases) {
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  struct Case {
    std::string input;
    Pairs expected;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\r\n\v\f", {}},
      {"apple 0\nfig 1e\nkiwi 3b\n",
       {{"apple", 0}, {"fig", 0x1e}, {"kiwi", 0x3b}}},
      {"apple 0\r\nfig 22\r\n", {{"apple", 0}, {"fig", 0x22}}},
      {"FIG 1E\nx AbCdEf", {{"FIG", 0x1e}, {"x", 0xabcdef}}},
      {"a   \t 10", {{"a", 0x10}}},
      {"a\n10\nb\n\n20", {{"a", 0x10}, {"b", 0x20}}},
      // A word without a number keeps the number of the pair before it.
      {"a 5\nw\nx 7", {{"a", 5}, {"w", 5}, {"x", 7}}},
      // Hexadecimal letters after a word are its number.
      {"a 5\nb\nc 7", {{"a", 5}, {"b", 0xc}, {"7", 0xc}}},
      {"lonely", {{"lonely", 0}}},
      // The first byte that is not a digit stays for the next read.
      {"a 12zz 5", {{"a", 0x12}, {"zz", 5}}},
      {"a 0x10", {{"a", 0}, {"x10", 0}}},
      {"a -5", {{"a", 0}, {"-5", 0}}},
      {"a +5 w 6", {{"a", 0}, {"+5", 0}, {"w", 6}}},
      {"w " + std::string(40, 'f'), {{"w", kMax}}},
      {"w 0000000000000000000000000000001", {{"w", 1}}},
      {"w 10000000000000000", {{"w", kMax}}},
      {"w ffffffffffffffff", {{"w", kMax}}},
      {"w 123456789abcdef0", {{"w", 0x123456789abcdef0}}},
      {std::string("ab\0cd 3", 7), {{"ab", 3}}},
      {std::string(100, 'L') + " 9", {{std::string(100, 'L'), 9}}},
      {"\x1a 1 \xff\x80 2", {{"\x1a", 1}, {"\xff\x80", 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, read_pairs(c.input)) << "input: " << c.input;
  }
}

// Where a word (all its bytes) or a run of white space or digits passes
// its limit, the read stops there with -2, having taken no more than the
// limit and a block of input.
TEST(ReadWordAndHexTest, LimitsEndTheRead) {
  struct Case {
    std::string input;
    std::uint64_t max_word;
    std::uint64_t max_run;
    int result;
    std::string word;  // when the result is 1
  };
  const Case cases[] = {
      {"apple 0\n", 5, 100, 1, "apple"},
      {"apple 0\n", 4, 100, -2, ""},
      // The bytes after a NUL count toward the word's limit.
      {std::string("ab\0cdef 0", 10), 5, 100, -2, ""},
      {std::string("ab\0cd 0", 8), 5, 100, 1, "ab"},
      {std::string(300, ' ') + "a 0", 5, 299, -2, ""},
      {std::string(300, ' ') + "a 0", 5, 300, 1, "a"},
      {"a " + std::string(200, '0') + "1", 5, 150, -2, ""},
      {"a " + std::string(200, '0') + "1", 5, 201, 1, "a"},
      {"a" + std::string(100, ' ') + "1", 5, 99, -2, ""},
  };
  for (const Case& c : cases) {
    MemoryFile file(c.input);
    ByteReader in(file.fd());
    ByteBuffer word;
    std::uint64_t number = 0;
    EXPECT_EQ(c.result,
              read_word_and_hex(in, &word, &number, c.max_word, c.max_run))
        << c.input.size() << " bytes, limits " << c.max_word << " "
        << c.max_run;
    if (c.result == 1) {
      EXPECT_EQ(c.word, word.view());
    }
  }
}

}  // namespace
