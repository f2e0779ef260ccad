#include "checker/checker_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checker/testing/plain_checker.h"

namespace {

// The bytes at the edges of each class, and the plain model's classes for
// every byte.
TEST(ByteClassesTest, EdgesAndThePlainModel) {
  struct Case {
    unsigned char c;
    bool word;
    bool space;
    unsigned char folded;
  };
  const Case cases[] = {
      {'/', false, false, '/'},   {'0', true, false, '0'},
      {'9', true, false, '9'},    {':', false, false, ':'},
      {'@', false, false, '@'},   {'A', true, false, 'a'},
      {'Z', true, false, 'z'},    {'[', false, false, '['},
      {'`', false, false, '`'},   {'a', true, false, 'a'},
      {'z', true, false, 'z'},    {'{', false, false, '{'},
      {'\'', false, false, '\''}, {'_', false, false, '_'},
      {0x00, false, false, 0x00}, {0x08, false, false, 0x08},
      {0x09, false, true, 0x09},  {0x0D, false, true, 0x0D},
      {0x0E, false, false, 0x0E}, {0x20, false, true, 0x20},
      {0x7F, false, false, 0x7F}, {0x80, false, false, 0x80},
      {0xC1, false, false, 0xC1}, {0xE1, false, false, 0xE1},
      {0xFF, false, false, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.word, is_word_byte(c.c)) << int{c.c};
    EXPECT_EQ(c.space, is_space_byte(c.c)) << int{c.c};
    EXPECT_EQ(c.folded, fold_byte(c.c)) << int{c.c};
  }
  for (int c = 0; c < 256; ++c) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_EQ(plain::is_word_char(u) == 1, is_word_byte(u)) << c;
  }
}

TEST(FoldEightBytesTest, FoldsEachByteAsFoldByte) {
  // Every byte value in every place, beside bytes that must not change.
  for (int place = 0; place < 8; ++place) {
    for (int c = 0; c < 256; ++c) {
      unsigned char in[8] = {'Z', '@', 'a', 0xC1, '[', 'A', 0x80, '`'};
      in[place] = static_cast<unsigned char>(c);
      std::uint64_t x;
      std::memcpy(&x, in, 8);
      const std::uint64_t folded = fold_eight_bytes(x);
      unsigned char out[8];
      std::memcpy(out, &folded, 8);
      for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(fold_byte(in[k]), out[k]) << place << " " << c << " " << k;
      }
    }
  }
}

TEST(CompareWordsTest, CheckerOrder) {
  struct Case {
    std::string a, b;
    int expected;
  };
  const Case cases[] = {
      {"apple", "banana", -1}, {"banana", "apple", 1},
      {"Apple", "apple", 0},   {"APPLE", "apple", 0},
      {"ab", "abc", -1},  // a proper prefix comes first
      {"abc", "AB", 1},        {"", "", 0},
      {"", "a", -1},           {"9", "a", -1},  // digits before letters
      {"Z", "[", 1},   // Z folds to z, after the brackets
      {"[", "a", -1},  // 0x5B-0x60 before letters
      {"`", "A", -1},          {"_", "a", -1},
      {"^", "B", -1},          {"{", "z", 1},  // 0x7B stays 0x7B
      {"\x80", "z", 1},  // bytes from 0x80 after all ASCII bytes
      {"\xff", "\x80", 1},     {"a\x7f", "a\x80", -1},
      {"Caf", "caF", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, compare_words(c.a, c.b)) << c.a << " vs " << c.b;
    EXPECT_EQ(-c.expected, compare_words(c.b, c.a)) << c.b << " vs " << c.a;
  }
}

// find_word over a piece's word map cuts the piece exactly where the plain
// model's byte loop does: every byte value on either side of each
// eight-byte step, words at the start and end of the piece and across the
// map's two halves, and bytes after the piece (which are read, not used)
// that are letters.
TEST(FindWordTest, WordMapCutsAsTheByteLoop) {
  std::mt19937 random(11);
  std::vector<std::string> pieces = {"",
                                     "a",
                                     "ab1",
                                     " ",
                                     "a b",
                                     "\x80"
                                     "a\xff"};
  for (int c = 1; c < 256; ++c) {
    for (int at : {0, 7, 8, 63, 64, 98}) {
      std::string piece(99, 'x');
      piece[static_cast<std::size_t>(at)] = static_cast<char>(c);
      pieces.push_back(piece.substr(0, static_cast<std::size_t>(at) + 1));
      pieces.push_back(piece);
    }
  }
  const std::string mix =
      "aZ09 \t\n-'\x7f\x80\xe9"
      "[`{@/:";
  for (int i = 0; i < 3000; ++i) {
    std::string piece(random() % 100, ' ');
    for (char& c : piece) c = mix[random() % mix.size()];
    pieces.push_back(piece);
  }
  for (const std::string& piece : pieces) {
    char buffer[WordMap::kMaxBytes + WordMap::kReadPast];
    std::memset(buffer, 'q', sizeof buffer);
    std::memcpy(buffer, piece.data(), piece.size());
    buffer[piece.size()] = '\0';
    const WordMap map(buffer, static_cast<int>(piece.size()));
    int scan = 0;
    int start = -1;
    int plain_scan = 0;
    int plain_start = -1;
    for (;;) {
      const int len = find_word(map, &scan, &start);
      const int expected = plain::find_word(buffer, &plain_scan, &plain_start);
      ASSERT_EQ(expected, len) << "piece '" << piece << "'";
      ASSERT_EQ(plain_scan, scan) << "piece '" << piece << "'";
      if (len == 0) break;
      ASSERT_EQ(plain_start, start) << "piece '" << piece << "'";
    }
  }
}

}  // namespace
