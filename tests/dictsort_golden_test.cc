// Runs the built dictsort program and compares standard output, standard
// error and the exit status byte for byte; and checks that a dictionary that
// dictsort made serves the checker as well as one sorted by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::lines_of;
using testing_support::numbered_words;
using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kDictsort = DICTSORT_PATH;
const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kSmall = SPELLCHECK_SMALL_PATH;
const std::string kFixtures = std::string(FIXTURE_DIR) + "/dictsort";

constexpr char kTryHelp[] = "Try 'dictsort --help' for more information.\n";

constexpr std::uint64_t kMiB = 1024 * 1024;

// Runs argv[0] of `argv` with the rest in `dir` under `options` (limits,
// standard output to a file or closed).
RunResult run_limited(const std::vector<std::string>& argv,
                      const std::string& dir, RunOptions options = {}) {
  options.cwd = dir;
  return testing_support::run_program(
      argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()), options);
}

// `count` words of 3 to 8 letters from a-h in either case, one to a line,
// from a fixed seed: many of them equal but for case, so that the order of
// equal words shows whether a sort is stable.
std::vector<std::string> mixed_case_words(std::size_t count) {
  std::vector<std::string> words;
  words.reserve(count);
  std::uint64_t x = 0x9e3779b97f4a7c15u;
  for (std::size_t i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::string w;
    const std::size_t size = 3 + x % 6;
    for (std::size_t k = 0; k < size; ++k) {
      const unsigned bits = static_cast<unsigned>(x >> (8 + 4 * k)) & 15;
      w += static_cast<char>(((bits & 8) ? 'A' : 'a') + (bits & 7));
    }
    words.push_back(w);
  }
  return words;
}

std::string folded(std::string w) {
  for (char& c : w) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return w;
}

// The words one to a line, sorted stably by their folded letters (the
// checker's order on words of letters); with `unique`, the first of each
// run of equal words alone.
std::string sorted_lines(const std::vector<std::string>& words, bool unique) {
  std::vector<std::pair<std::string, std::size_t>> keys;  // folded, index
  for (std::size_t i = 0; i < words.size(); ++i) {
    keys.emplace_back(folded(words[i]), i);
  }
  // By key, then by input order: a stable sort by key.
  std::sort(keys.begin(), keys.end());
  std::string lines;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (unique && i > 0 && keys[i].first == keys[i - 1].first) continue;
    lines += words[keys[i].second] + "\n";
  }
  return lines;
}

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

  // The help, the version and a list larger than any buffer, to a full
  // device or to a standard output that is closed.
  write("words", numbered_words(150000, 0));
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"--version"}, {"words"}, {"-u", "words"}};
  for (const std::vector<std::string>& args : cases) {
    std::vector<std::string> argv = {kDictsort};
    argv.insert(argv.end(), args.begin(), args.end());
    RunOptions to_full;
    to_full.stdout_path = "/dev/full";
    RunResult full = run_limited(argv, dir_.path(), to_full);
    EXPECT_EQ("dictsort: write error\n", full.err) << args[0];
    EXPECT_EQ(2, full.status) << args[0];
    RunOptions closed;
    closed.close_stdout = true;
    full = run_limited(argv, dir_.path(), closed);
    EXPECT_EQ("dictsort: write error\n", full.err) << args[0];
    EXPECT_EQ(2, full.status) << args[0];
  }
}

// A write past a file-size limit fails like any other write (SIGXFSZ does
// not end the program), after the bytes up to the limit; a reader that
// closes the pipe ends the program quietly (SIGPIPE's default action).
TEST_F(DictsortGoldenTest, FileSizeLimitAndClosedPipe) {
  const std::string words = numbered_words(150000, 0);
  write("words", words);
  RunOptions limits;
  limits.file_size_limit = 100000;
  limits.stdout_path = dir_.file("sorted");
  RunResult r = run_limited({kDictsort, "words"}, dir_.path(), limits);
  EXPECT_EQ("dictsort: write error\n", r.err);
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(words.substr(0, 100000), read_file(dir_.file("sorted")));

  r = run_limited(
      {"/bin/sh", "-c", "{ \"$0\" words; echo $? >status; } | head -c 18",
       kDictsort},
      dir_.path());
  EXPECT_EQ("w0000000\nw0000001\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ("141\n", read_file(dir_.file("status")));
}

// --check holds only the input with the last word read, so a word is still
// compared with the last word of an earlier file when the files between
// hold none.
TEST_F(DictsortGoldenTest, CheckAcrossFilesWithoutWords) {
  write("a", "apple\nbanana\n");
  write("blank", " \n\n\t");
  write("b", "cherry\n");
  write("c", "Apricot\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"-c", "a", "blank", "b"}, 0, ""},
      {{"-c", "a", "blank", "blank", "c"},
       1,
       "c:1: Apricot sorts before banana\n"},
      {{"-c", "blank", "a", "blank", "b", "blank", "c"},
       1,
       "c:1: Apricot sorts before cherry\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ("", r.out) << c.args.size();
    EXPECT_EQ(c.err, r.err) << c.args.size();
    EXPECT_EQ(c.status, r.status) << c.args.size();
  }
}

// Where memory is too short to hold the list, the failure is told on one
// line with status 2 and nothing is written: the input of a file or pipe
// that cannot be held, or the records of its words (24 bytes a word).
TEST_F(DictsortGoldenTest, MemoryTooShortForTheListIsTold) {
  if (testing_support::under_address_sanitizer())
    GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  write("small", "b a\n");
  write("big", numbered_words(3000000, 0));  // 27 MB, 72 MB of records
  struct Case {
    std::vector<std::string> args;
    std::uint64_t address_space;
    std::string err;
  };
  const std::string pipe = "cat big | \"$0\" \"$@\"";
  const Case cases[] = {
      {{kDictsort, "big"},
       64 * kMiB,
       "dictsort: out of memory for 3000000 words\n"},
      {{kDictsort, "-u", "small", "big"},
       64 * kMiB,
       "dictsort: out of memory for 3000002 words\n"},
      {{kDictsort, "big"}, 16 * kMiB, "dictsort: out of memory reading big\n"},
      {{kDictsort, "small", "big", "small"},
       16 * kMiB,
       "dictsort: out of memory reading big\n"},
      {{"/bin/sh", "-c", pipe, kDictsort},
       16 * kMiB,
       "dictsort: out of memory reading -\n"},
      {{"/bin/sh", "-c", pipe, kDictsort, "-u"},
       64 * kMiB,
       "dictsort: out of memory for 3000000 words\n"},
  };
  for (const Case& c : cases) {
    RunOptions limits;
    limits.address_space_limit = c.address_space;
    const RunResult r = run_limited(c.args, dir_.path(), limits);
    const std::string what = c.args.back() + " " + c.err;
    EXPECT_EQ("", r.out) << what;
    EXPECT_EQ(c.err, r.err) << what;
    EXPECT_EQ(2, r.status) << what;
  }
}

// A list that fits, under limits from too small to ample: every run writes
// the exact sorted list or tells that memory is short, never anything
// else. Between the two the sort finds less than its whole merge buffer
// and the output less than its block, and the sort must still be stable.
TEST_F(DictsortGoldenTest, ListUnderTightLimitsIsSortedExactlyOrTold) {
  if (testing_support::under_address_sanitizer())
    GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  const std::vector<std::string> words = mixed_case_words(200000);
  write("words", lines_of(words));
  const std::string sorted = sorted_lines(words, false);
  const std::string unique = sorted_lines(words, true);
  struct Way {
    const char* name;
    std::vector<std::string> args;
    const std::string& out;
    const char* read_failure;
  };
  const Way ways[] = {
      {"file", {kDictsort, "words"}, sorted, "reading words"},
      {"-u", {kDictsort, "-u", "words"}, unique, "reading words"},
      {"pipe",
       {"/bin/sh", "-c", "cat words | \"$0\"", kDictsort},
       sorted,
       "reading -"},
  };
  for (const Way& way : ways) {
    int in_a_row = 0;  // runs that wrote the list since the last told
    int told = 0;
    // From a limit too small upwards, until four runs in a row have the
    // list written: past those the sort has all the buffer it asks for.
    for (std::uint64_t mib = 10; mib <= 40 && in_a_row < 4; ++mib) {
      RunOptions limits;
      limits.address_space_limit = mib * kMiB;
      const RunResult r = run_limited(way.args, dir_.path(), limits);
      const std::string what =
          std::string(way.name) + " under " + std::to_string(mib) + " MiB";
      if (r.status == 0) {
        ++in_a_row;
        EXPECT_TRUE(way.out == r.out)
            << what << ": " << r.out.size() << " bytes";
        EXPECT_EQ("", r.err) << what;
      } else {
        ++told;
        in_a_row = 0;
        EXPECT_EQ(2, r.status) << what;
        EXPECT_EQ("", r.out) << what;
        EXPECT_TRUE(r.err == "dictsort: out of memory for 200000 words\n" ||
                    r.err == std::string("dictsort: out of memory ") +
                                 way.read_failure + "\n")
            << what << ": " << r.err;
      }
    }
    EXPECT_EQ(4, in_a_row) << way.name;
    EXPECT_GT(told, 0) << way.name;
  }
}

// --check holds only the file with the last word read: three files of
// 9 MB in order are checked under a limit that holds two of them but not
// all three, which sorting them needs.
TEST_F(DictsortGoldenTest, CheckHoldsOneFileAtATime) {
  if (testing_support::under_address_sanitizer())
    GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  write("one", numbered_words(1000000, 0));
  write("blank", std::string(9000000, ' '));
  write("two", numbered_words(1000000, 1000000));
  write("three", numbered_words(1000000, 2000000));
  RunOptions limits;
  limits.address_space_limit = 28 * kMiB;
  RunResult r = run_limited({kDictsort, "-c", "one", "blank", "two", "three"},
                            dir_.path(), limits);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0, r.status);
  r = run_limited({kDictsort, "one", "blank", "two", "three"}, dir_.path(),
                  limits);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(0u, r.err.find("dictsort: out of memory ")) << r.err;
  EXPECT_EQ(2, r.status);
}

TEST_F(DictsortGoldenTest, HelpAndVersion) {
  RunResult r = run({"--help"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.out.find("Usage: dictsort [OPTION]... [FILE]...\n"));
  EXPECT_NE(std::string::npos, r.out.find("--unique"));
  EXPECT_NE(std::string::npos, r.out.find("--check"));
  EXPECT_EQ("", r.err);
  // -h, as the other programs take it, also among other options and names.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"-uh", "missing"}}) {
    const RunResult h = run(args);
    EXPECT_EQ(r.out, h.out) << args[0];
    EXPECT_EQ("", h.err);
    EXPECT_EQ(0, h.status);
  }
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

// A non-blocking standard input whose bytes come late is waited on, not
// taken for a read error.
TEST(DictsortInputTest, ANonBlockingInputIsWaitedOn) {
  if (access("/usr/bin/python3", X_OK) != 0) {
    GTEST_SKIP() << "no python3 to make the pipe non-blocking";
  }
  // sh -c SCRIPT sh PROGRAM: python3 sets O_NONBLOCK on its standard input
  // and becomes PROGRAM.
  const std::string script =
      "(sleep 0.3; printf 'pear\\napp'; sleep 0.3; printf 'le\\nfig\\n') |"
      " /usr/bin/python3 -c 'import fcntl, os, sys;"
      " fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) |"
      " os.O_NONBLOCK); os.execv(sys.argv[1], sys.argv[1:])' \"$@\"";
  const RunResult r =
      testing_support::run_program("/bin/sh", {"-c", script, "sh", kDictsort});
  EXPECT_EQ("apple\nfig\npear\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0, r.status);
}

}  // namespace
