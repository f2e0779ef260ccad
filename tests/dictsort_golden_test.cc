// Runs the built dictsort program and compares standard output, standard
// error and the exit status byte for byte; and checks that a dictionary that
// dictsort made serves the checker as well as one sorted by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kDictsort = DICTSORT_PATH;
const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kSmall = SPELLCHECK_SMALL_PATH;
const std::string kFixtures = std::string(FIXTURE_DIR) + "/dictsort";

constexpr char kTryHelp[] = "Try 'dictsort --help' for more information.\n";

class DictsortGoldenTest : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args,
                const std::string& input = "") {
    RunOptions options;
    options.cwd = dir_.path();
    options.input = input;
    return testing_support::run_program(kDictsort, args, options);
  }
  RunResult run_checker(const std::string& program, const std::string& dict,
                        const std::string& text) {
    TempDir dir;
    dir.write("dict", dict);
    dir.write("text", text);
    RunOptions options;
    options.cwd = dir.path();
    return testing_support::run_program(program, {"text"}, options);
  }
  void write(const std::string& name, const std::string& bytes) {
    dir_.write(name, bytes);
  }

  TempDir dir_;
};

TEST_F(DictsortGoldenTest, SortsStandardInputAndNamedFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  write("one", "pear Apple\r\nfig\n");
  write("two", "\tapple FIG\x0b banana \x0c");
  write("empty", "");
  const Case cases[] = {
      {{}, "cherry\nbanana apple\n\n", "apple\nbanana\ncherry\n"},
      {{}, "", ""},
      {{}, " \n\t\r\n", ""},
      // Words of later files follow their equals of earlier ones.
      {{"one", "two"}, "", "Apple\napple\nbanana\nfig\nFIG\npear\n"},
      {{"two", "empty", "one"}, "", "apple\nApple\nbanana\nFIG\nfig\npear\n"},
      {{"one", "-", "two"},
       "APPLE",
       "Apple\nAPPLE\napple\nbanana\nfig\nFIG\npear\n"},
      {{"-u", "two", "one"}, "", "apple\nbanana\nFIG\npear\n"},
      {{"--unique", "-"}, "b B a A b", "a\nb\n"},
      {{"--", "-"}, "x", "x\n"},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    const RunResult r = run(c.args, c.input);
    EXPECT_EQ(c.out, r.out) << args;
    EXPECT_EQ("", r.err) << args;
    EXPECT_EQ(0, r.status) << args;
  }
}

TEST_F(DictsortGoldenTest, CheckReportsTheFirstWordOutOfOrder) {
  write("sorted", "apple\nApple\nbanana\n\ncherry\n");
  write("unsorted", "apple\nbanana\n\nApricot  cherry\nabc\n");
  write("tail", "date\nfig\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"-c", "sorted"}, "", 0, ""},
      {{"--check"}, "", 0, ""},
      {{"-c", "unsorted"}, "", 1, "unsorted:4: Apricot sorts before banana\n"},
      {{"-c"}, "b\na\n", 1, "-:2: a sorts before b\n"},
      // The files are checked as one list, in the order given.
      {{"-c", "sorted", "tail"}, "", 0, ""},
      {{"-c", "tail", "sorted"}, "", 1, "sorted:1: apple sorts before fig\n"},
      {{"-c", "sorted", "-"},
       "\n\nbanana\n",
       1,
       "-:3: banana sorts before cherry\n"},
      // With --unique, words that compare equal are out of order too.
      {{"-cu", "sorted"}, "", 1, "sorted:2: Apple repeats apple\n"},
      {{"-c", "-u", "tail"}, "", 0, ""},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    const RunResult r = run(c.args, c.input);
    EXPECT_EQ("", r.out) << args;
    EXPECT_EQ(c.err, r.err) << args;
    EXPECT_EQ(c.status, r.status) << args;
  }
}

TEST_F(DictsortGoldenTest, WarnsAboutWordsTheCheckerDoesNotAdmit) {
  const std::string w29(29, 'x');
  const std::string w30 = "y" + std::string(29, 'z');
  write("long", w29 + "\n\n" + w30 + " a\n" + std::string(100, 'q') + "\n");
  RunResult r = run({"long"});
  EXPECT_EQ("a\n" + std::string(100, 'q') + "\n" + w29 + "\n" + w30 + "\n",
            r.out);
  EXPECT_EQ(
      "dictsort: long:3: warning: word of 30 bytes is longer than the checker "
      "admits (29)\n"
      "dictsort: long:4: warning: word of 100 bytes is longer than the "
      "checker admits (29)\n",
      r.err);
  EXPECT_EQ(0, r.status);

  // A NUL ends the word as the checker sees it: it sorts by the bytes
  // before it and is written out whole.
  r = run({}, std::string("abc\0z ab\0b abd\n", 15));
  EXPECT_EQ(std::string("ab\0b\nabc\0z\nabd\n", 15), r.out);
  EXPECT_EQ(
      "dictsort: -:1: warning: word holds a NUL byte; only the bytes before "
      "it count\n"
      "dictsort: -:1: warning: word holds a NUL byte; only the bytes before "
      "it count\n",
      r.err);
  EXPECT_EQ(0, r.status);

  // --check warns as well, up to the word out of order.
  r = run({"-c"}, std::string(30, 'a') + "\nb\na\n" + w30 + "\n");
  EXPECT_EQ(
      "dictsort: -:1: warning: word of 30 bytes is longer than the checker "
      "admits (29)\n"
      "-:3: a sorts before b\n",
      r.err);
  EXPECT_EQ(1, r.status);
}

TEST_F(DictsortGoldenTest, UsageErrorsAndUnreadableFiles) {
  write("words", "b a\n");
  mkdir(dir_.file("folder").c_str(), 0755);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"-x", "words"},
       std::string("dictsort: invalid option -- 'x'\n") + kTryHelp},
      {{"words", "--reverse"},
       std::string("dictsort: unrecognized option '--reverse'\n") + kTryHelp},
      {{"words", "missing"},
       "dictsort: cannot read missing: No such file or directory\n"},
      {{"-c", "missing", "words"},
       "dictsort: cannot read missing: No such file or directory\n"},
      {{"words", "folder"}, "dictsort: cannot read folder: Is a directory\n"},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    const RunResult r = run(c.args);
    // Nothing is written when any input cannot be read.
    EXPECT_EQ("", r.out) << args;
    EXPECT_EQ(c.err, r.err) << args;
    EXPECT_EQ(2, r.status) << args;
  }
}

TEST_F(DictsortGoldenTest, FailedWriteIsAnError) {
  RunOptions options;
  options.cwd = dir_.path();
  options.input = "b a\n";
  options.stdout_path = "/dev/full";
  const RunResult r = testing_support::run_program(kDictsort, {}, options);
  EXPECT_EQ("dictsort: write error\n", r.err);
  EXPECT_EQ(2, r.status);
}

TEST_F(DictsortGoldenTest, HelpAndVersion) {
  RunResult r = run({"--help"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.out.find("Usage: dictsort [OPTION]... [FILE]...\n"));
  EXPECT_NE(std::string::npos, r.out.find("--unique"));
  EXPECT_NE(std::string::npos, r.out.find("--check"));
  EXPECT_EQ("", r.err);
  r = run({"--version"});
  EXPECT_EQ(std::string("dictsort (spelltools) ") + PROJECT_VERSION + "\n",
            r.out);
  EXPECT_EQ(0, r.status);
}

// A dictionary that dictsort makes from a shuffled word list gives the
// checker the answers that the same list sorted by hand gives; the shuffled
// list itself does not.
TEST_F(DictsortGoldenTest, SortedListServesTheChecker) {
  const std::string shuffled = read_file(kFixtures + "/words.shuffled");
  const std::string by_hand = read_file(kFixtures + "/words.sorted");
  const std::string text = read_file(kFixtures + "/text.txt");
  ASSERT_FALSE(shuffled.empty());
  ASSERT_FALSE(by_hand.empty());
  write("words", shuffled);
  const RunResult sorted = run({"words"});
  ASSERT_EQ(0, sorted.status) << sorted.err;
  EXPECT_EQ(by_hand, sorted.out);

  for (const std::string& program : {kSpellcheck, kSmall}) {
    const RunResult expected = run_checker(program, by_hand, text);
    const RunResult actual = run_checker(program, sorted.out, text);
    EXPECT_EQ(expected.out, actual.out) << program;
    EXPECT_EQ(expected.err, actual.err) << program;
    EXPECT_EQ(expected.status, actual.status) << program;
    // Only the words missing from the list are marked.
    const std::string first_line = text.substr(0, text.find('\n') + 1);
    EXPECT_EQ(first_line +
                  "           ***       ***                      ****       "
                  "**\n",
              expected.out.substr(0, 2 * first_line.size()))
        << program;
    EXPECT_NE(expected.out, run_checker(program, shuffled, text).out)
        << program;
  }
}

}  // namespace
