// Golden tests of the hyphenate program: standard input in; standard
// output, standard error and the exit status compared byte for byte.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "run_program.h"

namespace {

using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;

RunResult Hyphenate(const std::string& input,
                    const std::vector<std::string>& args = {}) {
  RunOptions options;
  options.input = input;
  return run_program(HYPHENATE_PATH, args, options);
}

std::string Repeat(std::string_view piece, int times) {
  std::string result;
  result.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

// Shows a long input or output by its size and its ends only.
std::string Abbreviated(const std::string& bytes) {
  if (bytes.size() <= 200) return bytes;
  return bytes.substr(0, 80) + "... (" + std::to_string(bytes.size()) +
         " bytes) ..." + bytes.substr(bytes.size() - 80);
}

struct GoldenCase {
  std::string name;
  std::string input;
  std::string expected;
};

void ExpectGolden(const std::vector<GoldenCase>& cases) {
  for (const GoldenCase& c : cases) {
    RunResult result = Hyphenate(c.input);
    EXPECT_EQ(c.expected, result.out)
        << c.name << ", input: " << Abbreviated(c.input);
    EXPECT_EQ("", result.err) << c.name;
    EXPECT_EQ(0, result.status) << c.name;
  }
}

TEST(HyphenateGolden, Text) {
  ExpectGolden({
      {"empty input", "", ""},
      {"blank lines", "\n\n  \t \n\r\n", ""},
      {"words and non-words",
       "Information, Hyphenation\ninformation 19th\nRome HELLO 1986 don't -- "
       "U.S.A.\n",
       "information,\nhyphe-na-tion\nin-for-ma-tion\n19th\nrome\nhel-lo\n1986\n"
       "don't\n--\nu.s.a.\n"},
      {"stacked endings", "hopelessness nationalization capability\n",
       "hope-less-ness\nna-tion-al-i-za-tion\nca-pa-bil-i-ty\n"},
      {"no hyphen", "books table language climb strength\n",
       "books\ntable\nlanguage\nclimb\nstrength\n"},
      {"separators", "computer\tabout\rabbey\vINFORMATION\fRome\r\n",
       "com-put-er\na-bout\nab-bey\nin-for-ma-tion\nrome\n"},
      {"last line without a line feed", "rome\ncomputer", "rome\ncom-put-er\n"},
      {"zero byte ends its line",
       std::string("about \0 hopelessness\ntable\0\ncomputer", 36),
       "a-bout\ntable\ncom-put-er\n"},
      {"bytes from 0x80", "infor\xCDmation \xFF caf\xE9\n",
       "infor\xCDmation\n\xFF\ncaf\xE9\n"},
  });
}

TEST(HyphenateGolden, BeyondTheBufferBounds) {
  // 20 words: a line of 240 bytes.
  std::string long_line = Repeat("information ", 20);
  // 41 letters with 20 hyphens: -ly again and again.
  std::string many_hyphens = std::string("a") + Repeat("ly", 20);
  // A 60-byte token that is no word.
  std::string long_number = Repeat("0123456789", 6);
  ExpectGolden({
      {"line over 133 bytes", long_line + "\n", Repeat("in-for-ma-tion\n", 20)},
      {"word over 31 letters with more than 15 hyphens", many_hyphens + "\n",
       std::string("a") + Repeat("-ly", 20) + "\n"},
      {"token over 31 bytes", long_number + " HELLO\n",
       long_number + "\nhel-lo\n"},
      {"long token keeps its case folding", Repeat("ABCDEFGH", 8) + "!\n",
       Repeat("abcdefgh", 8) + "!\n"},
  });
}

TEST(HyphenateGolden, MegabyteTokensAndLines) {
  ExpectGolden({
      {"megabyte word of stacked endings",
       std::string("a") + Repeat("ly", 500000) + "\n",
       std::string("a") + Repeat("-ly", 500000) + "\n"},
      {"megabyte word with one long consonant run",
       std::string("a") + std::string(1000000, 'b') + "a\n",
       std::string("a") + std::string(999999, 'b') + "-ba\n"},
      {"megabyte line", Repeat("information ", 100000),
       Repeat("in-for-ma-tion\n", 100000)},
      {"many lines", Repeat("hopelessness\r\n", 100000),
       Repeat("hope-less-ness\n", 100000)},
  });
}

TEST(HyphenateGolden, FixtureFile) {
  const std::string dir = FIXTURE_DIR "/hyphenate/";
  RunResult result = Hyphenate(read_file(dir + "dos_text.txt"));
  EXPECT_EQ(read_file(dir + "dos_text.expected"), result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
}

TEST(HyphenateGolden, ArgumentsAreIgnored) {
  RunResult result = Hyphenate("computer\n", {"-x", "no-such-file"});
  EXPECT_EQ("com-put-er\n", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
}

TEST(HyphenateGolden, StandardInputClosed) {
  RunOptions options;
  options.close_stdin = true;
  RunResult result = run_program(HYPHENATE_PATH, {}, options);
  EXPECT_EQ("", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
}

TEST(HyphenateGolden, FailedWritesAreNotNoticed) {
  // Enough output for many write blocks, each of which fails.
  RunOptions options;
  options.input = Repeat("information\n", 50000);
  options.stdout_path = "/dev/full";
  RunResult result = run_program(HYPHENATE_PATH, {}, options);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
}

}  // namespace
