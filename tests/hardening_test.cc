// The built programs where the system works against them: a small stack,
// reads that fail, a dictionary cut short while a run reads it, and
// signals that end a run while it builds the index. Failures are made at a
// chosen byte by a library preloaded into the program (support/
// fault_shim.cc); each outcome is compared with a run that nothing
// disturbed: standard output, standard error, the exit status and the
// files left behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::numbered_words;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::under_address_sanitizer;

const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kSmall = SPELLCHECK_SMALL_PATH;
const std::string kList = SPELLCHECK_LIST_PATH;
const std::string kDictsort = DICTSORT_PATH;
const std::string kHyphenate = HYPHENATE_PATH;
const std::string kShim = FAULT_SHIM_PATH;

struct Program {
  std::string path;
  std::string name;
  bool list;  // spellcheck-list: status 2 for trouble
};

// spellcheck-list keeps the index of a dictionary it may not write beside
// under $XDG_CACHE_HOME (else ~/.cache): the runs of these tests that do not
// choose a cache of their own get one in a folder of the test's, removed at
// its end, instead of the user's.
class PrivateIndexCache : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = new TempDir;
    setenv("XDG_CACHE_HOME", folder_->path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CACHE_HOME");
    delete folder_;
    folder_ = nullptr;
  }

 private:
  TempDir* folder_ = nullptr;
};
::testing::Environment* const kPrivateIndexCache =
    ::testing::AddGlobalTestEnvironment(new PrivateIndexCache);

const Program kCheckers[] = {{kSpellcheck, "spellcheck", false},
                             {kSmall, "spellcheck-small", false},
                             {kList, "spellcheck-list", true}};

// The arguments that check `text`: spellcheck-list reads it with --strict,
// so that it looks up every word as the checkers do (the numbered words
// hold digits, which it leaves out by default).
std::vector<std::string> text_args(const Program& p) {
  if (p.list) return {"--strict", "text"};
  return {"text"};
}

// Runs `program` in `dir` with the fault library preloaded and `faults`
// (NAME=VALUE) in its environment.
RunResult run_with(const std::string& program,
                   const std::vector<std::string>& args, const std::string& dir,
                   const std::vector<std::string>& faults,
                   RunOptions options = {}) {
  options.cwd = dir;
  std::vector<std::string> env_args = {"LD_PRELOAD=" + kShim};
  if (under_address_sanitizer()) {
    env_args.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  }
  env_args.insert(env_args.end(), faults.begin(), faults.end());
  env_args.push_back(program);
  env_args.insert(env_args.end(), args.begin(), args.end());
  return run_program("/usr/bin/env", env_args, options);
}

// The names in `dir` other than those given.
std::vector<std::string> others(const std::string& dir,
                                const std::vector<std::string>& known) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    bool listed = name == "." || name == "..";
    for (const std::string& k : known) listed |= name == k;
    if (!listed) names.push_back(name);
  }
  closedir(d);
  return names;
}

// A text of `lines` lines of distinct dictionary words and one unknown
// word each, so that every lookup reads the dictionary.
std::string text_of(int lines, int words) {
  std::string text;
  char word[32];
  for (int i = 0; i < lines; ++i) {
    for (int j = 0; j < 4; ++j) {
      std::snprintf(word, sizeof word, "w%07d ",
                    1 + (i * 4 + j) * 7919 % words);
      text += word;
    }
    text += "zz" + std::to_string(i) + "\n";
  }
  return text;
}

// --- A small stack ----------------------------------------------------------

TEST(SmallStackTest, EveryProgramGivesItsOutputIn64KiB) {
  if (under_address_sanitizer()) {
    GTEST_SKIP() << "AddressSanitizer needs a larger stack of its own";
  }
  const std::string dict = numbered_words(20000);
  const std::string text = text_of(3000, 20000);
  struct Case {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    bool index;  // a first run and a second one, from the index
  };
  const std::vector<Case> cases = {
      {"spellcheck", kSpellcheck, {"text"}, true},
      {"spellcheck-small", kSmall, {"text"}, true},
      {"spellcheck-list", kList, {"text"}, true},
      {"spellcheck-list -u -w", kList, {"-u", "-w", "text"}, false},
      {"dictsort", kDictsort, {"-u", "text", "dict"}, false},
      {"dictsort -c", kDictsort, {"-c", "dict"}, false},
  };
  for (const Case& c : cases) {
    TempDir free_dir;
    TempDir small_dir;
    for (const TempDir* d : {&free_dir, &small_dir}) {
      d->write("dict", dict);
      d->write("text", text);
    }
    for (int run = 0; run < (c.index ? 2 : 1); ++run) {
      RunOptions free_options;
      free_options.cwd = free_dir.path();
      const RunResult expected = run_program(c.program, c.args, free_options);
      RunOptions options;
      options.cwd = small_dir.path();
      options.stack_limit = 64 * 1024;
      const RunResult r = run_program(c.program, c.args, options);
      EXPECT_TRUE(expected.out == r.out) << c.name << ", run " << run + 1;
      EXPECT_EQ(expected.err, r.err) << c.name;
      EXPECT_EQ(expected.status, r.status) << c.name << ", run " << run + 1;
      EXPECT_EQ(free_dir.read("dictdx"), small_dir.read("dictdx")) << c.name;
    }
  }
  RunOptions options;
  options.input = text;
  options.stack_limit = 64 * 1024;
  const RunResult r = run_program(kHyphenate, {}, options);
  options.stack_limit.reset();
  EXPECT_TRUE(run_program(kHyphenate, {}, options).out == r.out);
  EXPECT_EQ(0, r.status);
}

// --- Reads that fail --------------------------------------------------------

// A text whose read fails after `after` bytes gives the output of those
// bytes, then PROG: NAME: REASON, and the run ends (the later file is not
// read).
TEST(ReadErrorTest, ATextThatCannotBeReadThroughIsTold) {
  const std::string dict = numbered_words(5000);
  const std::string text = text_of(20000, 5000);
  for (const Program& p : kCheckers) {
    for (const std::size_t after :
         {std::size_t{0}, std::size_t{1000}, std::size_t{64 * 1024 + 17},
          std::size_t{200000}}) {
      TempDir dir;
      TempDir cut;
      for (const TempDir* d : {&dir, &cut}) {
        d->write("dict", dict);
        d->write("later", "zzz\n");
      }
      dir.write("text", text);
      cut.write("text", text.substr(0, after));
      // spellcheck-list goes on with the later file, as for a file that
      // cannot be opened; the checkers end there.
      RunOptions plain;
      plain.cwd = cut.path();
      const RunResult expected =
          run_program(p.path,
                      p.list ? std::vector<std::string>{"text", "later"}
                             : std::vector<std::string>{"text"},
                      plain);
      const RunResult r =
          run_with(p.path, {"text", "later"}, dir.path(),
                   {"FAULT_READ_PATH=text",
                    "FAULT_READ_AFTER=" + std::to_string(after)});
      const std::string what = p.name + " after " + std::to_string(after);
      EXPECT_TRUE(expected.out == r.out) << what;
      EXPECT_EQ(p.name + ": text: Input/output error\n", r.err) << what;
      EXPECT_EQ(p.list ? 2 : 1, r.status) << what;
    }
  }
}

// A dictionary whose read fails, read from a pipe or through the window
// (when it cannot be mapped): told as PROG: NAME: REASON, nothing listed or
// echoed, and no index saved from the part that was read.
TEST(ReadErrorTest, ADictionaryThatCannotBeReadThroughIsTold) {
  const std::string dict = numbered_words(20000);
  struct Case {
    std::string name;
    std::vector<std::string> faults;
    bool index;    // an index from an earlier run is there
    bool checked;  // some lines were checked before the failure
  };
  // The check of an index reads the whole of a dictionary of this size
  // through the window, once.
  const std::string after_check =
      "FAULT_READ_AFTER=" + std::to_string(dict.size() + 1000000);
  const std::vector<Case> cases = {
      {"mapped not, first run",
       {"FAULT_NO_MAP=dict", "FAULT_READ_PATH=dict", "FAULT_READ_AFTER=50000"},
       false,
       false},
      {"mapped not, with an index",
       {"FAULT_NO_MAP=dict", "FAULT_READ_PATH=dict", "FAULT_READ_AFTER=0"},
       true,
       false},
      {"mapped not, while checking",
       {"FAULT_NO_MAP=dict", "FAULT_READ_PATH=dict", after_check},
       true,
       true},
  };
  for (const Program& p : kCheckers) {
    for (const Case& c : cases) {
      TempDir dir;
      dir.write("dict", dict);
      dir.write("text", text_of(3000, 20000));
      if (c.index) {
        RunOptions plain;
        plain.cwd = dir.path();
        run_program(p.path, {}, plain);
      }
      const std::string index = dir.read("dictdx");
      RunResult full;
      {
        TempDir undisturbed;
        undisturbed.write("dict", dict);
        undisturbed.write("text", text_of(3000, 20000));
        RunOptions plain;
        plain.cwd = undisturbed.path();
        run_program(p.path, {}, plain);
        full = run_program(p.path, text_args(p), plain);
      }
      const RunResult r = run_with(p.path, text_args(p), dir.path(), c.faults);
      const std::string what = p.name + ": " + c.name;
      if (c.checked) {
        // The lines checked before the failure, each whole.
        EXPECT_GT(r.out.size(), 0u) << what;
        EXPECT_LT(r.out.size(), full.out.size()) << what;
        EXPECT_TRUE(full.out.compare(0, r.out.size(), r.out) == 0) << what;
        EXPECT_EQ('\n', r.out.back()) << what;
      } else {
        EXPECT_EQ("", r.out) << what;
      }
      EXPECT_EQ(p.name + ": dict: Input/output error\n", r.err) << what;
      EXPECT_EQ(p.list ? 2 : 1, r.status) << what;
      EXPECT_TRUE(index == dir.read("dictdx")) << what;
      EXPECT_TRUE(others(dir.path(), {"dict", "dictdx", "text"}).empty());
    }
  }
  // From a pipe: spellcheck-list's --dict=/dev/stdin.
  TempDir dir;
  dir.write("text", "w0000001 zz\n");
  dir.write("words", dict);
  const RunResult r = run_with(
      "/bin/sh", {"-c", "cat words | '" + kList + "' --dict=/dev/stdin text"},
      dir.path(), {"FAULT_READ_PATH=/dev/stdin", "FAULT_READ_AFTER=70000"});
  EXPECT_EQ("", r.out);
  EXPECT_EQ("spellcheck-list: /dev/stdin: Input/output error\n", r.err);
  EXPECT_EQ(2, r.status);
}

// Output checked before a dictionary failure or a file that cannot be
// opened, and that cannot be written itself: the run ends at the write
// error, told in place of the other.
TEST(ReadErrorTest, CheckedOutputThatCannotBeWrittenIsToldFirst) {
  const std::string dict = numbered_words(20000);
  // Past the check of the index, which reads the whole dictionary, and
  // some lines into the text: less output than the checkers buffer.
  const std::string while_checking =
      "FAULT_READ_AFTER=" + std::to_string(dict.size() + 1000000);
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"the dictionary failing",
       {"text"},
       {"FAULT_NO_MAP=dict", "FAULT_READ_PATH=dict", while_checking}},
      {"a file that cannot be opened", {"text", "missing"}, {}},
  };
  RunOptions full;
  full.stdout_path = "/dev/full";
  RunOptions closed;
  closed.close_stdout = true;
  for (const Program& p : kCheckers) {
    if (p.list) continue;
    for (const Case& c : cases) {
      for (const RunOptions* output : {&full, &closed}) {
        TempDir dir;
        dir.write("dict", dict);
        dir.write("text", text_of(200, 20000));
        RunOptions plain;
        plain.cwd = dir.path();
        run_program(p.path, {}, plain);  // the index
        // Written somewhere, the output is there before the failure.
        const RunResult written =
            run_with(p.path, c.args, dir.path(), c.faults);
        EXPECT_GT(written.out.size(), 0u) << p.name << ": " << c.name;
        EXPECT_NE("", written.err) << p.name << ": " << c.name;
        const RunResult r =
            run_with(p.path, c.args, dir.path(), c.faults, *output);
        const std::string what =
            p.name + ": " + c.name + (output == &full ? ", full" : ", closed");
        EXPECT_EQ(p.name + ": write error: " +
                      (output == &full ? "No space left on device\n"
                                       : "Bad file descriptor\n"),
                  r.err)
            << what;
        EXPECT_EQ(1, r.status) << what;
      }
    }
  }
}

// --- A standard input that does not block ---------------------------------

// A pipe whose read end was made non-blocking by whoever shares it, written
// in two parts with a pause before each: the programs wait for its bytes
// and check them all, as from a plain pipe.
TEST(NonBlockingInputTest, APipeThatGetsItsBytesLateIsReadThrough) {
  if (access("/usr/bin/python3", X_OK) != 0) {
    GTEST_SKIP() << "no python3 to make the pipe non-blocking";
  }
  // sh -c SCRIPT sh PROGRAM ARGS...: python3 sets O_NONBLOCK on its
  // standard input and becomes PROGRAM.
  const std::string script =
      "(sleep 0.3; printf 'the w0000001 hel'; sleep 0.3; printf 'o zzz\\n') |"
      " /usr/bin/python3 -c 'import fcntl, os, sys;"
      " fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) |"
      " os.O_NONBLOCK); os.execv(sys.argv[1], sys.argv[1:])' \"$@\"";
  const std::string text = "the w0000001 helo zzz\n";
  for (const Program& p : kCheckers) {
    TempDir dir;
    dir.write("dict", "the\n" + numbered_words(10));
    // The checkers read standard input as the file /dev/stdin.
    const std::vector<std::string> args =
        p.list ? std::vector<std::string>{"--strict", "-w"}
               : std::vector<std::string>{"/dev/stdin"};
    RunOptions options;
    options.cwd = dir.path();
    options.input = text;
    const RunResult expected = run_program(p.path, args, options);
    std::vector<std::string> sh_args = {"-c", script, "sh", p.path};
    sh_args.insert(sh_args.end(), args.begin(), args.end());
    options.input.clear();
    const RunResult r = run_program("/bin/sh", sh_args, options);
    EXPECT_EQ(expected.out, r.out) << p.name;
    EXPECT_EQ(expected.err, r.err) << p.name;
    EXPECT_EQ(expected.status, r.status) << p.name;
    EXPECT_EQ(p.list ? "helo\nzzz\n" : text + "             **** ***\n", r.out)
        << p.name;
  }
}

// --- A dictionary cut short while it is read --------------------------------

// `dict` truncated while the text is checked (after some of the text was
// read) or while the index is built (after some of it was written): the run
// ends with PROG: dict changed while it was read, after the output of what
// was checked before; no index is saved from the changed file and no
// temporary file is left.
TEST(ChangedDictionaryTest, ADictionaryCutShortEndsTheRunAndIsTold) {
  // An index of more than one write's worth, for both checkers.
  const std::string dict = numbered_words(100000);
  const std::string text = text_of(40000, 100000);
  struct Case {
    std::string name;
    std::vector<std::string> faults;
    bool index;  // an index from an earlier run is there
  };
  const std::vector<Case> cases = {
      {"mapped, while checking",
       {"FAULT_CUT_PATH=dict", "FAULT_CUT_AFTER=300000"},
       true},
      {"through the window, while checking",
       {"FAULT_NO_MAP=dict", "FAULT_CUT_PATH=dict", "FAULT_CUT_AFTER=300000"},
       true},
      {"mapped, while the index is built",
       {"FAULT_CUT_PATH=dict", "FAULT_CUT_ON_WRITE=1", "FAULT_CUT_AFTER=1"},
       false},
      {"through the window, while the index is built",
       {"FAULT_NO_MAP=dict", "FAULT_CUT_PATH=dict", "FAULT_CUT_ON_WRITE=1",
        "FAULT_CUT_AFTER=1"},
       false},
  };
  for (const Program& p : kCheckers) {
    RunResult full;
    {
      TempDir dir;
      dir.write("dict", dict);
      dir.write("text", text);
      RunOptions plain;
      plain.cwd = dir.path();
      run_program(p.path, {}, plain);  // the index, then a run that loads it
      full = run_program(p.path, text_args(p), plain);
    }
    for (const Case& c : cases) {
      TempDir dir;
      dir.write("dict", dict);
      dir.write("text", text);
      // spellcheck-list's own index goes to a cache folder of the case's.
      TempDir cache;
      RunOptions options;
      options.environment = {"XDG_CACHE_HOME=" + cache.path()};
      if (c.index) {
        RunOptions plain = options;
        plain.cwd = dir.path();
        run_program(p.path, p.list ? text_args(p) : std::vector<std::string>{},
                    plain);
      }
      const std::string index = dir.read("dictdx");
      const std::vector<std::string> cached =
          others(cache.file("spelltools"), {});
      const RunResult r =
          run_with(p.path, text_args(p), dir.path(), c.faults, options);
      const std::string what = p.name + ": " + c.name;
      // (After the message that the index is longer than the table.)
      const std::string told = p.name + ": dict changed while it was read\n";
      EXPECT_TRUE(
          r.err.size() >= told.size() &&
          r.err.compare(r.err.size() - told.size(), told.size(), told) == 0)
          << what << ": " << r.err;
      EXPECT_EQ(p.list ? 2 : 1, r.status) << what;
      // What was written is the start of the full output, to a line's end.
      EXPECT_LT(r.out.size(), full.out.size()) << what;
      EXPECT_TRUE(full.out.compare(0, r.out.size(), r.out) == 0) << what;
      EXPECT_TRUE(r.out.empty() || r.out.back() == '\n') << what;
      if (c.index) {
        EXPECT_GT(r.out.size(), 0u) << what;
      }
      EXPECT_EQ(index, dir.read("dictdx")) << what;
      EXPECT_TRUE(others(dir.path(), {"dict", "dictdx", "text"}).empty())
          << what;
      EXPECT_EQ(cached, others(cache.file("spelltools"), {})) << what;
    }
  }
}

// `dict` cut to nothing at random moments of start-up (the index read or
// built, the order checked, the first word looked for), as when a
// dictionary is rewritten (`dictsort -u ... > dict`) while an editor starts
// the speller: every run ends with its output and messages, never by a
// signal; one that was cut under its reads says so.
TEST(ChangedDictionaryTest, ADictionaryCutAtStartUpIsToldNeverASignal) {
  // Two words out of order, so that the message that quotes them is made.
  std::string dict = numbered_words(40000);
  std::swap_ranges(dict.begin() + 9 * 5, dict.begin() + 9 * 6,
                   dict.begin() + 9 * 6);
  std::mt19937 random(20270105);
  for (const Program& p : kCheckers) {
    int cut_told = 0;
    for (int round = 0; round < 60; ++round) {
      TempDir dir;
      dir.write("dict", dict);
      dir.write("text", "w0000001 zz\n");
      if (round % 2 == 1) {
        RunOptions plain;
        plain.cwd = dir.path();
        run_program(p.path, text_args(p), plain);
      }
      const int delay_us = static_cast<int>(random() % 6000);
      char delay[32];
      std::snprintf(delay, sizeof delay, "0.%06d", delay_us);
      std::string command = "ulimit -c 0; '" + p.path + "'";
      for (const std::string& a : text_args(p)) command += " " + a;
      command += " >/dev/null 2>err & pid=$!; sleep ";
      command += delay;
      command += "; : >dict; wait $pid; echo $?";
      RunOptions options;
      options.cwd = dir.path();
      const RunResult r = run_program("/bin/sh", {"-c", command}, options);
      const std::string what = p.name +
                               (round % 2 == 1 ? ", with an index" : "") +
                               " cut after " + delay + " s";
      const int status = std::atoi(r.out.c_str());
      EXPECT_TRUE(status == 0 || status == 1 || status == 2)
          << what << ": " << r.out << dir.read("err");
      const std::string err = dir.read("err");
      cut_told +=
          err.find("dict changed while it was read\n") != std::string::npos;
    }
    // Some of the cuts came while the program read the dictionary.
    EXPECT_GT(cut_told, 0) << p.name;
  }
}

// --- Signals while the index is built ---------------------------------------

// Each signal that ends a run, sent at random moments of a large build:
// what is left is `dict` and the complete index or none, whether the index
// is written unnamed (O_TMPFILE) or, where there is none, through a named
// temporary file. The moments are drawn within the time an undisturbed
// build takes here; a round whose signal came after the program had ended
// (a busy machine) is tried again sooner, so that every round ends a run.
TEST(SignalTest, NoTemporaryIndexFileOutlivesASignal) {
  std::string dict;
  char word[40];
  for (int i = 0; i < 40000; ++i) {
    std::snprintf(word, sizeof word, "w%07d", i);
    dict += word + std::string(600, 'x') + "\n";
  }
  const std::string signals[] = {"HUP", "INT", "QUIT", "TERM"};
  constexpr int kRounds = 4;
  constexpr int kTries = 6;
  std::mt19937 random(20261224);
  for (const Program& p : kCheckers) {
    TempDir dir;
    dir.write("dict", dict);
    dir.write("text", "w0000001\n");
    // spellcheck-list writes its index into its cache folder, here `cache`
    // in `dir`, as DEVICE-INODE.dictdx, and its survey of the dictionary
    // beside it.
    RunOptions plain;
    plain.cwd = dir.path();
    plain.environment = {"XDG_CACHE_HOME=" + dir.file("cache")};
    struct stat st;
    ASSERT_EQ(0, stat(dir.file("dict").c_str(), &st));
    const std::string folder =
        p.list ? dir.file("cache/spelltools") : dir.path();
    const std::string stem =
        std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    const std::string name = p.list ? stem + ".dictdx" : "dictdx";
    const std::string index = folder + "/" + name;
    const std::string survey = folder + "/" + stem + ".survey";
    const auto start = std::chrono::steady_clock::now();
    run_program(p.path, {"text"}, plain);
    const auto build_us = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    const std::string complete = read_file(index);
    ASSERT_GT(complete.size(), 1000000u);
    const auto span_us =
        static_cast<unsigned>(build_us > 1000 ? build_us : 1000);
    for (const bool tmpfile : {true, false}) {
      for (const std::string& s : signals) {
        int killed = 0;
        for (int round = 0; round < kRounds; ++round) {
          // Each try's moment within half the span of the one before; the
          // last one at once.
          int delay_us = static_cast<int>(random() % span_us);
          for (int attempt = 0; attempt < kTries; ++attempt) {
            if (attempt == kTries - 1) delay_us = 0;
            unlink(index.c_str());
            // spellcheck-list reads the whole dictionary again, as the
            // checkers do.
            if (p.list) unlink(survey.c_str());
            char delay[32];
            std::snprintf(delay, sizeof delay, "%d.%06d", delay_us / 1000000,
                          delay_us % 1000000);
            const std::string command =
                // A shell starts a command in the background with SIGINT and
                // SIGQUIT ignored; env gives them back their default.
                "ulimit -c 0; " +
                std::string(tmpfile ? "" : "FAULT_NO_TMPFILE=1 ") +
                "env --default-signal=INT,QUIT '" + p.path +
                "' text >/dev/null & pid=$!; sleep " + delay + "; kill -" + s +
                " $pid; wait $pid; echo $?";
            const RunResult r = run_program(
                "/usr/bin/env",
                {"LD_PRELOAD=" + kShim, "/bin/sh", "-c", command}, plain);
            const std::string what = p.name + " SIG" + s + " after " + delay +
                                     (tmpfile ? " s" : " s, named");
            const bool exists = access(index.c_str(), F_OK) == 0;
            const std::string left = read_file(index);
            EXPECT_TRUE(!exists || left == complete) << what;
            EXPECT_TRUE(
                others(dir.path(), {"dict", "dictdx", "text", "cache"}).empty())
                << what;
            // (The survey, complete or none, may lie beside the index.)
            EXPECT_TRUE(others(folder, {"dict", name, "text", "cache",
                                        stem + ".survey"})
                            .empty())
                << what;
            // 0 or 1: the program ended before the signal came.
            if (r.out != "1\n" && r.out != "0\n") {
              ++killed;
              break;
            }
            delay_us /= 2;
          }
        }
        // Every round's signal ended a run.
        EXPECT_EQ(kRounds, killed)
            << p.name << " SIG" << s << (tmpfile ? "" : ", named");
      }
    }
  }
}

}  // namespace
