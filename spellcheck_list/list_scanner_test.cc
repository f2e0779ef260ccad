#include "spellcheck_list/list_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "spellcheck_list/skipping_scanner.h"
#include "spellcheck_list/testing/list_model.h"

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

// The default scanner's words in the form of the list model.
std::string model_default(std::string_view text) {
  bool found = false;
  return model_list(
      text, "t", false, false, [](std::string_view) { return true; }, &found,
      false, false);
}

// Scans `text` in blocks of `block` bytes; each block is a copy of its own,
// so that reading past a block would be caught by the sanitizers.
template <typename Scanner = WordScanner>
std::string scan_in_blocks(std::string_view text, std::size_t block,
                           ColumnUnit unit = ColumnUnit::kByte) {
  Scanner scanner(unit);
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

// --- The default reading: numbers, addresses, foreign words skipped ------

TEST(SkippingScannerTest, SkipsAndWhatStaysJudged) {
  struct Case {
    std::string text;
    std::string judged;  // the words judged, one a line
  };
  const Case cases[] = {
      // A word that holds a digit; the words beside it stay.
      {"year 2022 3rd x86 10K ok", "year\nok\n"},
      {"v1.2-beta", "beta\n"},
      // URLs, from the scheme or www. to the next white space.
      {"see https://example.com/wrold, then", "see\nthen\n"},
      {"(http://a.b/c) x", "x\n"},
      {"svn+ssh://host/path git://x", ""},
      {"see:https://x", "see\n"},
      {"://foo", "foo\n"},
      {"www.Example.com/x WWW.x awww.foo", "awww\nfoo\n"},
      {"www x.www.y", "www\nx\n"},
      // E-mail addresses, from the name on.
      {"mail <jdoe@example.com>, ok", "mail\nok\n"},
      {"a.b+c_d@host x", "x\n"},
      {"foo@ bar @user -@x", "foo\nbar\nuser\nx\n"},
      // Letters outside ASCII make their word foreign.
      {"caf\xc3\xa9 na\xc3\xafve G\xc3\xb6ttsche fine", "fine\n"},
      {"cafe\xcc\x81 x", "x\n"},  // a combining accent
      // Punctuation, symbols and spaces outside ASCII separate words.
      {"\xe2\x80\x9cwrold\xe2\x80\x9d", "wrold\n"},
      {"teh\xe2\x80\x90next x\xe2\x80\x94y a\xc2\xa0"
       "b",
       "teh\nnext\nx\ny\na\nb\n"},
      {"\xef\xbb\xbfteh 3\xc3\x97"
       "4 ok\xf0\x9f\x8e\x89"
       "done Foo\xe2\x84\xa2",
       "teh\nok\ndone\nFoo\n"},
      // A byte that begins no valid UTF-8 sequence is a foreign letter:
      // Latin-1, a sequence cut short, an overlong form, a surrogate.
      {"caf\xe9 x", "x\n"},
      {"\xe2\x80"
       "ab x",
       "x\n"},
      {"\xc0\xaf"
       "ab \xed\xa0\x80"
       "cd ef\xf4\x90\x80\x80 x",
       "x\n"},
      // An overlong form of the no-break space is no separator.
      {"a\xe0\x82\xa0"
       "b x",
       "x\n"},
      // A lone continuation byte, and a sequence cut short by a separator.
      {"ab\x80 cd\xe2.ef", "ef\n"},
  };
  for (const Case& c : cases) {
    // The model's words, stated in the case; the scanner's list, with lines
    // and columns, is the model's.
    const std::string model = model_default(c.text);
    std::string words;
    for (std::size_t start = 0; start < model.size();) {
      const std::size_t end = model.find('\n', start);
      const std::string line = model.substr(start, end - start);
      words += line.substr(line.find(' ') + 1) + "\n";
      start = end + 1;
    }
    EXPECT_EQ(c.judged, words) << c.text;
    for (std::size_t block : {1, 2, 3, 5, 29, 30, 31, 4096}) {
      EXPECT_EQ(model, scan_in_blocks<SkippingScanner>(c.text, block))
          << c.text << " in blocks of " << block;
    }
    // --strict judges every run of ASCII letters and digits.
    EXPECT_EQ(model_words(c.text), scan_in_blocks(c.text, 7)) << c.text;
  }
  // Columns count bytes here, as in the pipe protocol.
  EXPECT_EQ("t:1:4: teh\nt:2:5: x\n",
            scan_in_blocks<SkippingScanner>(
                "\xe2\x80\x9cteh\xe2\x80\x9d\n\xc2\xa0\xc2\xa0x", 2));
}

TEST(SkippingScannerTest, RandomTextsInRandomBlocks) {
  std::mt19937 rng(11);
  // Pieces that make addresses, numbers and UTF-8 of every kind.
  const std::vector<std::string> pieces = {"a",
                                           "Z",
                                           "w",
                                           "www.",
                                           "9",
                                           " ",
                                           "\n",
                                           "\t",
                                           ".",
                                           "-",
                                           "+",
                                           "_",
                                           "%",
                                           ":",
                                           "/",
                                           "://",
                                           "@",
                                           "\0"s,
                                           "\xc3\xa9",
                                           "\xe2\x80\x9c",
                                           "\xe2\x80\x90",
                                           "\xc2\xa0",
                                           "\xef\xbb\xbf",
                                           "\xf0\x9f\x8e\x89",
                                           "\xe2",
                                           "\x80",
                                           "\xc0",
                                           "\xed\xa0\x80",
                                           "\xff",
                                           "\xf4\x90\x80\x80",
                                           "\xcc\x81",
                                           "\xe4\xb8\xad"};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int size = static_cast<int>(rng() % 120);
    for (int i = 0; i < size; ++i) {
      if (rng() % 60 == 0) {
        text.append(rng() % 80, 'q');
      } else {
        text += pieces[rng() % pieces.size()];
      }
    }
    const std::string expected = model_default(text);
    const std::size_t block = 1 + rng() % 64;
    ASSERT_EQ(expected, scan_in_blocks<SkippingScanner>(text, block))
        << "round " << round << " block " << block;
    // The columns of the GNU standards, by both scanners.
    bool found = false;
    const auto all = [](std::string_view) { return true; };
    ASSERT_EQ(
        model_list(text, "t", false, false, all, &found, false, false, true),
        scan_in_blocks<SkippingScanner>(text, block, ColumnUnit::kGnu))
        << "round " << round << " block " << block;
    ASSERT_EQ(
        model_list(text, "t", false, false, all, &found, true, false, true),
        scan_in_blocks(text, block, ColumnUnit::kGnu))
        << "round " << round << " block " << block;
  }
}

}  // namespace
