#include "spellcheck/checker_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "checker/word_table.h"
#include "spellcheck/testing/output_model.h"
#include "tests/support/test_files.h"

using testing_support::MemoryFile;
using testing_support::MemoryStream;

namespace {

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
