#include "hyphenate_driver.h"

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Runs hyphenate_stream on `input` through temporary files and returns
// what it wrote.
std::string Hyphenate(const std::string& input) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  EXPECT_NE(nullptr, in);
  EXPECT_NE(nullptr, out);
  if (in == nullptr || out == nullptr) return "<no temporary file>";
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  EXPECT_EQ(0, hyphenate_stream(fileno(in), fileno(out)));
  std::rewind(out);
  std::string result;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, out)) > 0) {
    result.append(block, n);
  }
  std::fclose(in);
  std::fclose(out);
  return result;
}

std::string Repeat(std::string_view piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

struct StreamCase {
  std::string input;
  std::string expected;
};

TEST(HyphenateStream, TokensAndWords) {
  const std::vector<StreamCase> cases = {
      {"information\n", "in-for-ma-tion\n"},
      {"Information\n", "in-for-ma-tion\n"},
      {"INFORMATION\n", "in-for-ma-tion\n"},
      {"hopelessness\n", "hope-less-ness\n"},
      {"computer\n", "com-put-er\n"},
      {"Rome\n", "rome\n"},
      {"HELLO\n", "hel-lo\n"},
      {"1986\n", "1986\n"},
      {"don't\n", "don't\n"},
      {"--\n", "--\n"},
      {"U.S.A.\n", "u.s.a.\n"},
      {"information 19th\n", "in-for-ma-tion\n19th\n"},
      {"Information, Hyphenation\n", "information,\nhyphe-na-tion\n"},
      {"books\n", "books\n"},
      {"table\n", "table\n"},
      // A word followed by a non-letter, and a non-letter before a word.
      {"computer2 (computer) computer-aided\n",
       "computer2\n(computer)\ncomputer-aided\n"},
      {"about abbey\n", "a-bout\nab-bey\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(c.expected, Hyphenate(c.input)) << "input: " << c.input;
  }
}

TEST(HyphenateStream, WhiteSpaceAndLines) {
  const std::vector<StreamCase> cases = {
      {"", ""},
      {"\n", ""},
      {"\n\n\n", ""},
      {" \t\r\v\f \n  \n", ""},
      {"information", "in-for-ma-tion\n"},  // last line without a line feed
      {"Rome\nHELLO", "rome\nhel-lo\n"},
      {"a\tb\rc\vd\fe  f\n", "a\nb\nc\nd\ne\nf\n"},
      {"computer\r\n", "com-put-er\n"},  // CR is white space like any other
      {"com\rputer\n", "com\nputer\n"},
      {"  leading and trailing  \n", "lead-ing\nand\ntrail-ing\n"},
      // A zero byte ends its line; the next line is read as usual.
      {std::string("Rome zero\0 hopelessness\ntable\n", 30),
       "rome\nzero\ntable\n"},
      {std::string("\0information\n", 13), ""},
      {std::string("information\0", 12), "in-for-ma-tion\n"},
      // Bytes from 0x80 up are copied unchanged and are not letters.
      {"infor\xE1mation \xC9T\xC9\n", "infor\xE1mation\n\xC9t\xC9\n"},
      {"\xA0\n", "\xA0\n"},
      // A byte that loses its top bit would be a letter or white space.
      {"\xE9\xEE\xE6\xEF\xF2\xED\xE1\xF4\xE9\xEF\xEE\x8A\xA0x\n",
       "\xE9\xEE\xE6\xEF\xF2\xED\xE1\xF4\xE9\xEF\xEE\x8A\xA0x\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(c.expected, Hyphenate(c.input)) << "input: " << c.input;
  }
}

TEST(HyphenateStream, InputBeyondTheBlockSize) {
  // Lines and tokens that straddle the 64 KiB read blocks and output that
  // takes many write blocks.
  EXPECT_EQ(Repeat("hope-less-ness\n", 20000),
            Hyphenate(Repeat("hopelessness\n", 20000)));
  EXPECT_EQ(Repeat("in-for-ma-tion\n", 10000),
            Hyphenate(Repeat("information ", 10000)));
  std::string long_word = std::string("a") + Repeat("ly", 70000);
  EXPECT_EQ(std::string("rome\na") + Repeat("-ly", 70000) + "\nrome\n",
            Hyphenate(std::string("Rome\n") + long_word + "\nRome\n"));
}

// The output of `input` worked line by line, the plain way: each line cut
// at its first zero byte, then cut into tokens.
std::string HyphenateByLines(const std::string& input) {
  std::string out;
  WordSpan span;
  HyphenList list;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t feed = input.find('\n', start);
    if (feed == std::string::npos) feed = input.size();
    std::string_view line(input.data() + start, feed - start);
    line = line.substr(0, line.find('\0'));
    std::size_t scan = 0;
    std::string_view token;
    while (next_token(line, scan, token)) {
      hyphenate_token(token, span, list, out);
    }
    start = feed + 1;
  }
  return out;
}

TEST(HyphenateStream, SameAsLineByLineOnRandomInput) {
  // Random bytes from a small alphabet, so that words, zero bytes, line
  // feeds and other white space fall at every place relative to the read
  // blocks, with lines and tokens of all lengths.
  const std::string alphabet = "aeiouytnrslbcdmpABCXZ19'-\n \t\r\f\v";
  std::mt19937 random(12345);
  for (int round = 0; round < 8; ++round) {
    std::string input;
    std::size_t size = 100000 + random() % 200000;
    while (input.size() < size) {
      std::uint32_t r = random();
      if (r % 997 == 0) {
        input.push_back('\0');
      } else if (r % 1009 == 0) {
        input.append(5000 + r % 90000, 'a' + r % 26);  // a long token
      } else if (r % 4 == 0) {
        input.push_back(alphabet[r % alphabet.size()]);
      } else {
        input.push_back(alphabet[r % 16]);
      }
    }
    ASSERT_EQ(HyphenateByLines(input), Hyphenate(input)) << "round " << round;
  }
}

TEST(IsVowel, EveryByte) {
  const std::string vowels = "aeiouyAEIOUY";
  for (int c = 0; c < 256; ++c) {
    bool expected =
        c != 0 && vowels.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(expected, is_vowel(static_cast<unsigned char>(c)))
        << "byte " << c;
  }
}

TEST(PreviousVowel, NearestVowelStrictlyBefore) {
  struct Case {
    std::string word;
    Position p;
    Position expected;  // -1: none
  };
  const std::vector<Case> cases = {
      {"strength", 8, 3}, {"strength", 3, -1}, {"strength", 4, 3},
      {"about", 0, -1},   {"about", 1, 0},     {"abOUt", 5, 3},
      {"rhythm", 6, 2},   {"bcdfg", 5, -1},    {"aXbcd", 2, 0},
  };
  for (const Case& c : cases) {
    WordSpan span;
    span.first = 0;
    span.last = static_cast<Position>(c.word.size()) - 1;
    std::optional<Position> q = previous_vowel(c.word, span, c.p);
    EXPECT_EQ(c.expected, q.value_or(-1)) << c.word << " before " << c.p;
  }
}

TEST(HyphenList, ClosesAndSortsWhatTheStagesAppend) {
  HyphenList list;
  list.reset();
  EXPECT_TRUE(list.positions().empty());
  EXPECT_EQ(0u, list.entries[0]);

  // More than 15 positions, appended in descending order.
  for (std::size_t p = 40; p >= 2; p -= 2) list.append(p);
  list.close();
  list.sort();
  std::vector<std::size_t> got(list.positions().begin(),
                               list.positions().end());
  std::vector<std::size_t> expected;
  for (std::size_t p = 2; p <= 40; p += 2) expected.push_back(p);
  EXPECT_EQ(expected, got);
  EXPECT_EQ(0u, list.entries[expected.size()]);

  // Reset empties the list, whatever it held before.
  list.reset();
  list.append(7);
  list.close();
  list.sort();
  ASSERT_EQ(1u, list.positions().size());
  EXPECT_EQ(7u, list.positions()[0]);
}

TEST(FindHyphens, QualifyingTokens) {
  struct Case {
    std::string token;
    std::vector<std::size_t> positions;
    Position last;  // -1: no letter run was looked at
  };
  const std::vector<Case> cases = {
      {"information", {2, 5, 7}, 10},
      {"nationalization", {2, 6, 8, 9, 11}, 14},
      {"hopelessness", {4, 8}, 11},
      {"HELLO", {3}, 4},
      {"about", {1}, 4},
      {"Rome", {}, 3},
      {"rhyme", {}, 4},
      {"1986", {}, -1},
      {"don't", {}, 2},
      {"informationX1", {}, 11},
      {"-information", {}, -1},
      {std::string("a") + Repeat("ly", 20),
       {1,  3,  5,  7,  9,  11, 13, 15, 17, 19,
        21, 23, 25, 27, 29, 31, 33, 35, 37, 39},
       40},
  };
  for (const Case& c : cases) {
    WordSpan span;
    span.last = -1;
    HyphenList list;
    list.append(99);  // whatever the list held is dropped
    find_hyphens(c.token, span, list);
    std::vector<std::size_t> got(list.positions().begin(),
                                 list.positions().end());
    EXPECT_EQ(c.positions, got) << c.token;
    EXPECT_EQ(c.last, span.last) << c.token;
  }
}

TEST(FindHyphens, PositionsAreDistinctAscendingAndInsideTheWord) {
  // Random words, biased towards the letters and endings of English so that
  // both stages find work: the list must come out strictly ascending, from
  // 1 to last, closed by a 0 entry, whatever the word.
  std::mt19937 random(12345);
  const std::vector<std::string> pieces = {
      "a",  "e",  "i",    "o",    "u",    "y",    "b",   "c",   "st",
      "th", "ng", "tion", "ness", "less", "al",   "ize", "ing", "ly",
      "er", "ed", "s",    "ity",  "able", "ment", "ous", "ful", "x",
      "q",  "w",  "z",    "ph",   "ck",   "TION", "Ly",  "rr",  "ee"};
  for (int round = 0; round < 20000; ++round) {
    std::string word;
    int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) word += pieces[random() % pieces.size()];
    WordSpan span;
    HyphenList list;
    find_hyphens(word, span, list);
    std::span<const std::size_t> got = list.positions();
    if (word.size() < 5) {
      EXPECT_TRUE(got.empty()) << word;
      continue;
    }
    ASSERT_EQ(0u, list.entries[got.size()]) << word;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_GE(got[i], 1u) << word;
      EXPECT_LE(got[i], word.size() - 1) << word;
      if (i > 0) {
        EXPECT_LT(got[i - 1], got[i]) << word;
      }
    }
  }
}

TEST(NextToken, CutsAtWhiteSpaceOnly) {
  const std::string line = "\t one,two \x80three\x0B\x0C\rfour  ";
  std::vector<std::string> tokens;
  std::size_t scan = 0;
  std::string_view token;
  while (next_token(line, scan, token)) tokens.emplace_back(token);
  EXPECT_EQ((std::vector<std::string>{"one,two", "\x80three", "four"}), tokens);
  EXPECT_EQ(line.size(), scan);
}

}  // namespace
