#include "spellcheck/checker_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checker/checker_limits.h"
#include "checker/testing/plain_checker.h"
#include "checker/word_table.h"
#include "spellcheck/testing/output_model.h"
#include "tests/support/test_files.h"

using testing_support::MemoryFile;
using testing_support::MemoryStream;

namespace {

TEST(IsWordCharTest, ExactlyAsciiLettersAndDigits) {
  for (int c = 0; c < 256; ++c) {
    const bool expected = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                          (c >= 'a' && c <= 'z');
    EXPECT_EQ(expected ? 1 : -1,
              plain::is_word_char(static_cast<unsigned char>(c)))
        << "byte " << c;
    EXPECT_EQ(expected, is_word_byte(static_cast<unsigned char>(c)));
  }
}

TEST(FoldAndSpaceTest, AsciiOnly) {
  for (int c = 0; c < 256; ++c) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_EQ(c >= 'A' && c <= 'Z' ? c + 32 : c, fold_byte(u)) << c;
    EXPECT_EQ(c == ' ' || (c >= 9 && c <= 13), is_space_byte(u)) << c;
  }
}

struct Found {
  int start;
  int length;
  std::string word;
  bool operator==(const Found&) const = default;
};

std::vector<Found> all_words(const std::string& piece) {
  std::vector<Found> found;
  int scan = 0;
  int start = -1;
  char word[kMaxWord + 1];
  int len;
  while ((len = plain::next_word(piece.c_str(), &scan, word, &start)) > 0) {
    found.push_back({start, len, word});
  }
  EXPECT_EQ(piece.size(), static_cast<std::size_t>(scan)) << piece;
  return found;
}

TEST(NextWordTest, Cases) {
  const std::string run35(35, 'x');
  struct Case {
    std::string piece;
    std::vector<Found> expected;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\n", {}},
      {"cat dog\n", {{0, 3, "cat"}, {4, 3, "dog"}}},
      {"don't", {{0, 3, "don"}, {4, 1, "t"}}},
      {"well-known", {{0, 4, "well"}, {5, 5, "known"}}},
      {"1986 19th", {{0, 4, "1986"}, {5, 4, "19th"}}},
      {"\tcaf\xe9s", {{1, 3, "caf"}, {5, 1, "s"}}},
      {std::string(29, 'y'), {{0, 29, std::string(29, 'y')}}},
      {"a " + run35 + " b",
       {{0, 1, "a"}, {2, 35, std::string(29, 'x')}, {38, 1, "b"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, all_words(c.piece)) << c.piece;
  }
}

// find_word over a piece's word map cuts the piece exactly where the byte
// loop does: every byte value on either side of each eight-byte step,
// words at the start and end of the piece and across the map's two
// halves, and bytes after the piece (which are read, not used) that are
// letters.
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

// Runs check_file over `text` with a dictionary of the words in `dict`.
std::string check(const std::string& dict, const std::string& text) {
  MemoryStream out;
  Checker checker(CheckerConfig{100, 1}, out.file());
  EXPECT_TRUE(checker.dict_stream.assign(dict));
  checker.table.add_index_entry("a", 0);
  MemoryFile file(text);
  ByteReader in(file.fd());
  EXPECT_TRUE(check_file(checker, in).ok());
  return out.contents();
}

TEST(CheckFileTest, EchoAndMarkers) {
  const std::string dict = "and\ncat\ndog\nthe\n";
  const std::string line99 = std::string(95, ' ') + "teh" + " ";
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"\n", "\n"},
      {"the cat\n", "the cat\n"},
      {"teh cat\n", "teh cat\n***    \n"},
      {"\tteh\n", "\tteh\n\t***\n"},
      {"cat teh", "cat teh    ***"},
      {"teh teh\n", "teh teh\n*** ***\n"},
      {"the\r\ncat\r\n", "the\r\ncat\r\n"},
      {"teh\r\n", "teh\r\n***\r\n"},
      {"and\rteh\n", "and\rteh\n    ***\n"},
      {"ca\rt\n", "ca\rt\n** *\n"},
      {line99 + "\n", line99 + std::string(95, ' ') + "*** " + "\n"},
      {std::string("teh\0teh\n", 8), "teh***"},
      {std::string("\0teh\n", 5), ""},
      {std::string(30, 'x') + "\n",
       std::string(30, 'x') + "\n" + std::string(30, '*') + "\n"},
      {"Dog's\n", "Dog's\n    *\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, check(dict, c.text)) << c.text;
  }
}

TEST(CheckFileTest, CarriageReturnAndLineFeedCountOneByteOfThePiece) {
  const std::string dict = "and\ncat\n";
  // 98 bytes and CR LF: one piece of 99 bytes.
  const std::string text98 = std::string(98, ' ') + "\r\n";
  EXPECT_EQ(text98, check(dict, text98));
  const std::string text97 = std::string(96, ' ') + "zz\r\n";
  EXPECT_EQ(text97 + std::string(96, ' ') + "**\r\n", check(dict, text97));
  // 99 bytes and CR LF: the line end is a piece of its own.
  const std::string text99 = std::string(97, ' ') + "zz\r\n";
  EXPECT_EQ(std::string(97, ' ') + "zz" + std::string(97, ' ') + "**\r\n",
            check(dict, text99));
}

TEST(CheckFileTest, LongLinesAreCutIntoPiecesOf99Bytes) {
  const std::string dict = "and\ncat\n";
  std::string text = std::string(98, ' ') + "cat" + "\n";
  // "c" ends the first piece and "at" begins the second: two unknown words.
  EXPECT_EQ(
      std::string(98, ' ') + "c" + std::string(98, ' ') + "*" + "at\n" + "**\n",
      check(dict, text));
}

// What the output model gives for `text` with a dictionary that knows
// every word but "teh".
std::string expected_output(const std::string& text) {
  return model_check_output(
      text, [](std::string_view word) { return word == "teh"; });
}

// Line ends, carriage returns, zero bytes and unknown words placed on and
// around the edges of the input buffer, where a piece is put together from
// two reads.
TEST(CheckFileTest, PiecesAcrossInputBufferEdges) {
  const std::string dict = "and\ncat\nlast\n";
  const std::string tails[] = {"\r\n",      "\r",      "\n",
                               "teh\r\n",   "teh\n",   "\rteh",
                               "cat\r\r\n", "\0teh\n", "teh"};
  const std::size_t edge = ByteReader::kBufferSize;
  for (const std::string& tail : tails) {
    for (std::size_t before = edge - 4; before <= edge + 1; ++before) {
      // Filler lines of known words, then one long run of blanks so that
      // `tail` begins at `before`.
      std::string text;
      while (text.size() + 50 < before) text += "cat and cat\tand\n";
      text += std::string(before - text.size(), ' ');
      text += tail;
      text += " and teh\r\nlast";
      ASSERT_EQ(expected_output(text), check(dict, text))
          << "tail " << tail.size() << " at " << before;
    }
  }
}

}  // namespace
