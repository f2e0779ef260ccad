#include "list_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "list_model.h"

namespace {

using namespace std::string_literals;

// The scanner's words in the form of the list model, with every word
// unknown: "t:LINE:COLUMN: WORD\n".
std::string model_words(std::string_view text) {
  bool found = false;
  return model_list(
      text, "t", false, false, [](std::string_view) { return true; }, &found);
}

// Collects what the scanner hands over, in the model's form, and checks
// the order of the calls and the bytes that a lookup may read.
class Recorder {
 public:
  void word(const char* data, std::size_t size, std::size_t readable,
            WordPlace place) {
    EXPECT_FALSE(in_long_);
    EXPECT_GE(size, 1u);
    EXPECT_LE(size, 29u);
    EXPECT_GE(readable, size);
    // Every readable byte may be read.
    for (std::size_t i = 0; i < readable; ++i) sum_ += data[i];
    out += head(place) + std::string(data, size) + "\n";
  }
  void long_word_begin(WordPlace place) {
    EXPECT_FALSE(in_long_);
    in_long_ = true;
    long_size_ = 0;
    out += head(place);
  }
  void long_word_bytes(const char* data, std::size_t size) {
    EXPECT_TRUE(in_long_);
    out.append(data, size);
    long_size_ += size;
  }
  void long_word_end() {
    EXPECT_TRUE(in_long_);
    // Only a word too long to be looked up comes in pieces.
    EXPECT_GT(long_size_, 29u);
    in_long_ = false;
    out += "\n";
  }

  std::string out;

 private:
  static std::string head(WordPlace place) {
    return "t:" + std::to_string(place.line) + ":" +
           std::to_string(place.column) + ": ";
  }
  bool in_long_ = false;
  std::size_t long_size_ = 0;
  unsigned sum_ = 0;
};

// Scans `text` in blocks of `block` bytes; each block is a copy of its own,
// so that reading past a block would be caught by the sanitizers.
std::string scan_in_blocks(std::string_view text, std::size_t block) {
  WordScanner scanner;
  Recorder recorder;
  for (std::size_t i = 0; i < text.size(); i += block) {
    const std::string copy(text.substr(i, block));
    scanner.scan(copy.data(), copy.size(), recorder);
  }
  scanner.finish(recorder);
  return recorder.out;
}

TEST(ListScannerTest, WordsLinesAndColumns) {
  const std::string thirty(30, 'a');
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"\n\n", ""},
      {"helo wrld\n", "t:1:1: helo\nt:1:6: wrld\n"},
      {"one\ntwo three", "t:1:1: one\nt:2:1: two\nt:2:5: three\n"},
      // A tab is one byte of the column; a carriage return separates words
      // and ends no line.
      {"\tTab\r\nx\ry", "t:1:2: Tab\nt:2:1: x\nt:2:3: y\n"},
      // Apostrophes, hyphens, NUL and bytes over 0x7F separate words.
      {"don't co-op a\0b\xe9t"s,
       "t:1:1: don\nt:1:5: t\nt:1:7: co\nt:1:10: op\nt:1:13: a\nt:1:15: "
       "b\nt:1:17: t\n"},
      {"abc123 4x4", "t:1:1: abc123\nt:1:8: 4x4\n"},
      {std::string(29, 'z'), "t:1:1: " + std::string(29, 'z') + "\n"},
      {" " + thirty + " b", "t:1:2: " + thirty + "\nt:1:33: b\n"},
      // A line far longer than any piece of the echoing checker.
      {std::string(500, ' ') + "far", "t:1:501: far\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, model_words(c.text)) << c.text;
    for (std::size_t block : {1, 2, 3, 5, 29, 30, 31, 4096}) {
      EXPECT_EQ(c.expected, scan_in_blocks(c.text, block))
          << c.text << " in blocks of " << block;
    }
  }
}

TEST(ListScannerTest, RandomTextsInRandomBlocks) {
  std::mt19937 rng(7);
  const char alphabet[] = "aZ9 \n\t\r-'\0\xff";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int size = static_cast<int>(rng() % 400);
    // Long runs of letters now and then, for the words over 29 bytes.
    for (int i = 0; i < size; ++i) {
      if (rng() % 50 == 0) {
        text.append(rng() % 80, 'q');
      } else {
        text += alphabet[rng() % (sizeof alphabet - 1)];
      }
    }
    const std::string expected = model_words(text);
    const std::size_t block = 1 + rng() % 64;
    ASSERT_EQ(expected, scan_in_blocks(text, block))
        << "round " << round << " block " << block;
  }
}

}  // namespace
