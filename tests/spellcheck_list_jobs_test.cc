// spellcheck-list -j N: files listed by several threads give the list, the
// messages, their order among the lines and the status of one thread.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kList = SPELLCHECK_LIST_PATH;

// Quotes `text` for the shell.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// A tree of a few hundred files in nested folders, with unknown words in
// most, a file and a folder that cannot be read, a file whose list is
// larger than the program's output buffer, a folder whose list of words
// accepts some of them and one whose list cannot be read.
class JobsTest : public ::testing::Test {
 protected:
  JobsTest() {
    // The locked files bind the user nobody, whom the runs are made as
    // when the test runs as root.
    if (geteuid() == 0) chmod(dir_.path().c_str(), 0755);
    dir_.write("dict", "a\nand\nis\nline\nof\nthe\nword\n");
    mkdir(dir_.file("tree").c_str(), 0755);
    for (int i = 0; i < 240; ++i) {
      const std::string folder =
          "tree/f" + std::to_string(i % 7) + "/g" + std::to_string(i % 3);
      make_folders(folder);
      std::string text = "the word zq" + std::to_string(i) + " is a line\n";
      if (i % 4 == 0) text += "and the kw and ztwo\n";
      if (i % 5 == 0) text = "the line\n";  // nothing to list
      std::string name = "/t" + std::to_string(i) + ".txt";
      if (i % 6 == 1) {
        // Code, read twice: its names and directives apply to all of it.
        name = "/c" + std::to_string(i) + ".c";
        text =
            "// the zqname word\nint zqname_line;\n"
            "/* spellcheck:ignore zqk" +
            std::to_string(i) +
            " */\n"
            "/* the zqk" +
            std::to_string(i) + " word */\n";
      }
      dir_.write(folder + name, text);
    }
    std::string large;
    for (int i = 0; i < 5000; ++i) large += "a bigword of the line\n";
    dir_.write("tree/f3/large.txt", large);
    dir_.write("tree/f2/.spellcheck-words", "ztwo\nkw\n");
    mkdir(dir_.file("tree/f4/g1/.spellcheck-words").c_str(), 0755);
    dir_.write("tree/f1/locked.txt", "zlocked\n");
    chmod(dir_.file("tree/f1/locked.txt").c_str(), 0);
    make_folders("tree/f5/shut");
    dir_.write("tree/f5/shut/in.txt", "zshut\n");
    chmod(dir_.file("tree/f5/shut").c_str(), 0);
  }
  ~JobsTest() override { chmod(dir_.file("tree/f5/shut").c_str(), 0755); }

  void make_folders(const std::string& path) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      mkdir(dir_.file(path.substr(0, slash)).c_str(), 0755);
    }
    mkdir(dir_.file(path).c_str(), 0755);
  }

  // The run of the arguments `args` with the dictionary, its standard
  // output and error apart, and the same run's output and error as they
  // come through one pipe.
  struct Runs {
    RunResult apart;
    RunResult joined;
  };
  Runs list(std::vector<std::string> args) {
    args.push_back("--dict=" + dir_.file("dict"));
    RunOptions options;
    options.cwd = dir_.path();
    options.as_user_nobody = true;
    options.environment = {"HOME=" + dir_.file("tree"), "XDG_CONFIG_HOME",
                           "SPELLCHECK_DICT", "GIT_CONFIG_NOSYSTEM=1"};
    Runs runs;
    runs.apart = run_program(kList, args, options);
    std::string command = "exec ";
    command += quoted(kList);
    for (const std::string& arg : args) {
      command += ' ';
      command += quoted(arg);
    }
    command += " 2>&1";
    runs.joined = run_program("/bin/sh", {"-c", command}, options);
    return runs;
  }

  TempDir dir_;
};

TEST_F(JobsTest, ManyJobsListAsOne) {
  struct Case {
    std::vector<std::string> args;
    int status;  // of every run
  };
  const Case cases[] = {
      {{"-r", "tree"}, 2},
      {{"-r", "-w", "tree/f2", "tree/f0"}, 1},
      {{"-r", "tree/f0", "tree/none", "tree/f3", "tree/f1/locked.txt"}, 2},
      // --unique across files: the first occurrence in file order.
      {{"-r", "-u", "tree"}, 2},
      // Named files without -r, a folder among them (read, and failing).
      {{"tree/f0/g0/t0.txt", "tree/f1", "tree/f1/g1/t1.txt", "tree/none",
        "tree/f3/large.txt", "tree/f2/g2/t2.txt"},
       2},
      {{"-r", "--no-config", "tree/f2", "tree/f4"}, 1},
      {{"-r", "--strict", "tree/f3"}, 1},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> one = c.args;
    one.insert(one.begin(), "-j1");
    const Runs first = list(one);
    if (!first.apart.setup_error.empty()) {
      GTEST_SKIP() << "the user nobody cannot run the built program here: "
                   << first.apart.setup_error;
    }
    EXPECT_EQ(c.status, first.apart.status);
    EXPECT_NE("", first.apart.out);
    for (const std::string jobs : {"-j2", "--jobs=16"}) {
      SCOPED_TRACE(jobs);
      std::vector<std::string> many = c.args;
      many.insert(many.begin(), jobs);
      const Runs runs = list(many);
      EXPECT_EQ(first.apart.status, runs.apart.status);
      // Compared whole, and not printed: the lists run to 100 KiB.
      EXPECT_TRUE(first.apart.out == runs.apart.out);
      EXPECT_EQ(first.apart.err, runs.apart.err);
      EXPECT_TRUE(first.joined.out == runs.joined.out);
      EXPECT_EQ(first.joined.status, runs.joined.status);
    }
    // The default is as many threads as cores.
    const Runs cores = list(c.args);
    EXPECT_TRUE(first.apart.out == cores.apart.out);
    EXPECT_TRUE(first.joined.out == cores.joined.out);
  }
}

TEST_F(JobsTest, WhatTheRunTellsInItsPlace) {
  const Runs runs = list({"-j8", "-r", "tree/f1", "tree/f4", "tree/f5"});
  if (!runs.apart.setup_error.empty()) {
    GTEST_SKIP() << "the user nobody cannot run the built program here: "
                 << runs.apart.setup_error;
  }
  const std::string& all = runs.joined.out;
  // Each message comes after the lines of the files walked before it and
  // before those of the files after it.
  const std::size_t locked = all.find("tree/f1/locked.txt: Permission denied");
  const std::size_t after_locked = all.find("tree/f1/t1.txt:");
  const std::size_t list = all.find("tree/f4/g1/.spellcheck-words");
  const std::size_t shut = all.find("tree/f5/shut: Permission denied");
  ASSERT_NE(std::string::npos, locked) << all;
  ASSERT_NE(std::string::npos, list) << all;
  ASSERT_NE(std::string::npos, shut) << all;
  EXPECT_LT(all.rfind("tree/f1/g2/", locked), locked);
  EXPECT_GT(after_locked, locked);
  EXPECT_LT(all.rfind("tree/f4/g0/", list), list);
  EXPECT_GT(all.find("tree/f4/g1/t", list), list);
  EXPECT_LT(all.rfind("tree/f5/g2/", shut), shut);
  EXPECT_GT(all.find("tree/f5/t", shut), shut);
  EXPECT_EQ(2, runs.apart.status);
}

TEST_F(JobsTest, BadCounts) {
  for (const std::string bad : {"-j0", "-jx", "-j257", "--jobs=", "--jobs=-1",
                                "--jobs=4x", "-j", "--jobs"}) {
    SCOPED_TRACE(bad);
    const Runs runs = list({bad, "-r", "tree"});
    EXPECT_EQ(2, runs.apart.status);
    EXPECT_EQ("", runs.apart.out);
    EXPECT_NE(std::string::npos,
              runs.apart.err.find("Try 'spellcheck-list --help'"));
  }
  const Runs runs = list({"-j0", "tree/f0/g0/t0.txt"});
  EXPECT_EQ(
      "spellcheck-list: --jobs takes a count from 1 to 256, not '0'\n"
      "Try 'spellcheck-list --help' for more information.\n",
      runs.apart.err);
}

}  // namespace
