// Golden tests of the hyphenate program: standard input in; standard
// output, standard error and the exit status compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::under_address_sanitizer;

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

const std::string kVersionLine =
    std::string("hyphenate (spelltools) ") + PROJECT_VERSION + "\n";

TEST(HyphenateGolden, HelpAndVersionAsTheOneArgument) {
  // Alone, --help and --version answer without reading the input; beside
  // another argument, or spelt otherwise, they are ignored like any other
  // argument and the input is hyphenated.
  struct Case {
    std::vector<std::string> args;
    std::string out;  // "usage": the help text
  };
  const std::vector<Case> cases = {
      {{"--help"}, "usage"},
      {{"--version"}, kVersionLine},
      {{"--help", "x"}, "com-put-er\n"},
      {{"x", "--version"}, "com-put-er\n"},
      {{"--version", "--help"}, "com-put-er\n"},
      {{"-h"}, "com-put-er\n"},
      {{"--help=1"}, "com-put-er\n"},
      {{"--vers"}, "com-put-er\n"},
      {{""}, "com-put-er\n"},
  };
  for (const Case& c : cases) {
    const std::string name = c.args[0] + (c.args.size() > 1 ? " ..." : "");
    RunResult result = Hyphenate("computer\n", c.args);
    if (c.out == "usage") {
      EXPECT_EQ(0u, result.out.find("Usage: hyphenate [--help | --version]\n"))
          << result.out;
      EXPECT_NE(std::string::npos, result.out.find("\n  --version  "));
      EXPECT_EQ('\n', result.out.back());
    } else {
      EXPECT_EQ(c.out, result.out) << name;
    }
    EXPECT_EQ("", result.err) << name;
    EXPECT_EQ(0, result.status) << name;
  }
}

// Runs `script` with bash, the built program as $0 and `input` on its
// standard input.
RunResult RunShell(const std::string& script, const std::string& input) {
  RunOptions options;
  options.input = input;
  return run_program("/bin/bash", {"-c", script, HYPHENATE_PATH}, options);
}

TEST(HyphenateGolden, ReadErrorsAreTold) {
  // Input that cannot be read: one line on standard error, status 1. A
  // closed standard input is one that cannot be read.
  RunOptions closed;
  closed.close_stdin = true;
  RunResult result = run_program(HYPHENATE_PATH, {}, closed);
  EXPECT_EQ("", result.out);
  EXPECT_EQ("hyphenate: read error: Bad file descriptor\n", result.err);
  EXPECT_EQ(1, result.status);

  struct Case {
    std::string name;
    std::string script;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"directory", "exec \"$0\" </",
       "hyphenate: read error: Is a directory\n"},
      {"directory, arguments ignored", "exec \"$0\" --help x </",
       "hyphenate: read error: Is a directory\n"},
      {"standard input open for writing only",
       "f=$(mktemp) && exec 3>\"$f\" && rm -f \"$f\" && exec \"$0\" 0<&3",
       "hyphenate: read error: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    RunResult r = RunShell(c.script, "computer\n");
    EXPECT_EQ("", r.out) << c.name;
    EXPECT_EQ(c.err, r.err) << c.name;
    EXPECT_EQ(1, r.status) << c.name;
  }
}

TEST(HyphenateGolden, SmallStack) {
  // Under a 64 KiB stack the output is exact: no buffer of the program
  // lives on the stack.
  struct Case {
    std::string name;
    std::string args;
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"words", "", "Information, Hyphenation\nhopelessness computer Rome\n",
       "information,\nhyphe-na-tion\nhope-less-ness\ncom-put-er\nrome\n"},
      {"megabyte line", "", Repeat("information ", 100000),
       Repeat("in-for-ma-tion\n", 100000)},
      {"megabyte word of stacked endings", "",
       std::string("a") + Repeat("ly", 500000) + "\n",
       std::string("a") + Repeat("-ly", 500000) + "\n"},
      {"version", " --version", "", kVersionLine},
  };
  for (const Case& c : cases) {
    RunResult result =
        RunShell("ulimit -s 64 && exec \"$0\"" + c.args, c.input);
    EXPECT_TRUE(c.expected == result.out)
        << c.name << ": " << Abbreviated(result.out);
    EXPECT_EQ("", result.err) << c.name;
    EXPECT_EQ(0, result.status) << c.name;
  }
}

TEST(HyphenateGolden, WriteErrorsAreTold) {
  // Output that cannot be written: one line on standard error, status 1,
  // whether the first write fails or a later one, and whatever the output
  // was (a full device, a closed standard output, one open for reading).
  RunOptions full;
  full.stdout_path = "/dev/full";
  RunOptions closed;
  closed.close_stdout = true;
  struct Case {
    std::string name;
    RunOptions output;
    std::string script;  // when set, run through bash instead
    std::string input;
    std::string err;
  };
  const std::string many = Repeat("information\n", 50000);
  const std::vector<Case> cases = {
      {"full device, one line", full, "", "computer\n",
       "hyphenate: write error: No space left on device\n"},
      {"full device, many blocks", full, "", many,
       "hyphenate: write error: No space left on device\n"},
      {"standard output closed", closed, "", many,
       "hyphenate: write error: Bad file descriptor\n"},
      {"standard output open for reading",
       {},
       "exec \"$0\" 1</dev/null",
       "computer\n",
       "hyphenate: write error: Bad file descriptor\n"},
      {"help to a full device",
       {},
       "exec \"$0\" --help >/dev/full",
       "",
       "hyphenate: write error: No space left on device\n"},
      {"version, standard output closed",
       {},
       "exec \"$0\" --version >&-",
       "",
       "hyphenate: write error: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    RunOptions options = c.output;
    options.input = c.input;
    RunResult result = c.script.empty()
                           ? run_program(HYPHENATE_PATH, {}, options)
                           : RunShell(c.script, c.input);
    EXPECT_EQ("", result.out) << c.name;
    EXPECT_EQ(c.err, result.err) << c.name;
    EXPECT_EQ(1, result.status) << c.name;
  }
}

TEST(HyphenateGolden, FileSizeLimitIsAWriteError) {
  // Output to a file past a size limit of 1 KiB: the first 1024 bytes are
  // written, then the failed write is told; SIGXFSZ does not end the run.
  TempDir dir;
  RunOptions options;
  options.input = Repeat("information\n", 50000);
  options.file_size_limit = 1024;
  options.stdout_path = dir.file("out");
  RunResult result = run_program(HYPHENATE_PATH, {}, options);
  EXPECT_EQ(Repeat("in-for-ma-tion\n", 50000).substr(0, 1024), dir.read("out"));
  EXPECT_EQ("hyphenate: write error: File too large\n", result.err);
  EXPECT_EQ(1, result.status);
}

TEST(HyphenateGolden, ReaderThatClosesThePipeEndsItQuietly) {
  // `hyphenate <big | head -c 10`: the default action of SIGPIPE ends the
  // program, with nothing on standard error.
  RunResult result = RunShell("\"$0\" | head -c 10; echo \" ${PIPESTATUS[0]}\"",
                              Repeat("information\n", 200000));
  EXPECT_EQ("in-for-ma- 141\n", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
}

// Runs the program on `input` with 48 MiB of address space.
RunResult HyphenateIn48MiB(const std::string& input) {
  RunOptions options;
  options.input = input;
  options.address_space_limit = 48 << 20;
  return run_program(HYPHENATE_PATH, {}, options);
}

TEST(HyphenateGolden, TokenTooLargeForTheMemoryLeft) {
  if (under_address_sanitizer()) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the "
                    "limit allows";
  }
  // A 64 MiB run of letters under a 48 MiB limit on the address space: the
  // lines before it are written, then one line on standard error, status 1.
  std::string input = "computer about\n";
  input += std::string(64 << 20, 'x');
  input += "\nafter\n";
  RunResult result = HyphenateIn48MiB(input);
  EXPECT_EQ("com-put-er\na-bout\n", result.out);
  EXPECT_EQ(0u, result.err.find("hyphenate: out of memory for a token of "))
      << result.err;
  EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n'))
      << result.err;
  EXPECT_EQ('\n', result.err.back());
  EXPECT_EQ(1, result.status);
}

TEST(HyphenateGolden, LongTokensUnderTheSameLimit) {
  if (under_address_sanitizer()) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the "
                    "limit allows";
  }
  // Under the same limit, input whose tokens are short goes through whole,
  // however long it is, and so does a 4 MiB token.
  const std::string words = Repeat("hopelessness computer\n", 400000);
  const std::string token = std::string(4 << 20, 'b') + "ably\n";
  RunResult result = HyphenateIn48MiB(words + token);
  EXPECT_TRUE(Repeat("hope-less-ness\ncom-put-er\n", 400000) + token ==
              result.out)
      << Abbreviated(result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
}

}  // namespace
