#include "list_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

bool is_word_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// The plain reading of a whole text: every run of letters and digits with
// its line and column, as "LINE:COLUMN:WORD\n", runs longer than 29 bytes
// marked "+".
std::string model_words(std::string_view text) {
  std::string out;
  std::uint64_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!is_word_byte(text[i])) {
      if (text[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_word_byte(text[end])) ++end;
    out += std::to_string(line) + ":" + std::to_string(i - line_start + 1) +
           ":" + (end - i > 29 ? "+" : "") +
           std::string(text.substr(i, end - i)) + "\n";
    i = end;
  }
  return out;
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
    out += place_text(place) + std::string(data, size) + "\n";
  }
  void long_word_begin(WordPlace place) {
    EXPECT_FALSE(in_long_);
    in_long_ = true;
    out += place_text(place) + "+";
  }
  void long_word_bytes(const char* data, std::size_t size) {
    EXPECT_TRUE(in_long_);
    out.append(data, size);
  }
  void long_word_end() {
    EXPECT_TRUE(in_long_);
    in_long_ = false;
    out += "\n";
  }

  std::string out;

 private:
  static std::string place_text(WordPlace place) {
    return std::to_string(place.line) + ":" + std::to_string(place.column) +
           ":";
  }
  bool in_long_ = false;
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
      {"helo wrld\n", "1:1:helo\n1:6:wrld\n"},
      {"one\ntwo three", "1:1:one\n2:1:two\n2:5:three\n"},
      // A tab is one byte of the column; a carriage return separates words
      // and ends no line.
      {"\tTab\r\nx\ry", "1:2:Tab\n2:1:x\n2:3:y\n"},
      // Apostrophes, hyphens, NUL and bytes over 0x7F separate words.
      {"don't co-op a\0b\xe9t"s,
       "1:1:don\n1:5:t\n1:7:co\n1:10:op\n1:13:a\n1:15:b\n1:17:t\n"},
      {"abc123 4x4", "1:1:abc123\n1:8:4x4\n"},
      {std::string(29, 'z'), "1:1:" + std::string(29, 'z') + "\n"},
      {" " + thirty + " b", "1:2:+" + thirty + "\n1:33:b\n"},
      // A line far longer than any piece of the echoing checker.
      {std::string(500, ' ') + "far", "1:501:far\n"},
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
