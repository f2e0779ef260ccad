// Saving the personal list of spellcheck-list -a where it is hard: many
// sessions saving one list at once, another program holding its lock, a
// signal in the middle of a save, and lists that belong to another user,
// may not be written or have other hard links; as root and as the user
// nobody.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::kNobody;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::StartedRun;
using testing_support::TempDir;
using testing_support::under_address_sanitizer;

const std::string kList = SPELLCHECK_LIST_PATH;
const std::string kShim = FAULT_SHIM_PATH;

// The names in `dir`, but for . and ..
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(d);
  return names;
}

// The lines of `text`, each once.
std::multiset<std::string> lines_of(const std::string& text) {
  std::multiset<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// A word of letters only (the default run leaves out words with digits):
// session `s`, word `w`.
std::string word_of(int s, int w) {
  const char word[] = {'z',
                       'q',
                       static_cast<char>('a' + s / 26 % 26),
                       static_cast<char>('a' + s % 26),
                       static_cast<char>('a' + w / 26 % 26),
                       static_cast<char>('a' + w % 26)};
  return std::string(word, sizeof word);
}

class SaveTest : public ::testing::Test {
 protected:
  SaveTest() {
    dir_.write("dict", "a\nthe\n");
    // The user nobody reaches the files of the directory.
    chmod(dir_.path().c_str(), 0755);
  }
  RunOptions options(const std::string& input) const {
    RunOptions o;
    o.cwd = dir_.path();
    o.input = input;
    o.environment = {"HOME=" + dir_.path(), "SPELLCHECK_DICT"};
    return o;
  }
  TempDir dir_;
};

// Ten sessions that add their own words and save at the same moment, five
// rounds: every word of every session is in the list once, every time,
// whichever way the new list is written.
TEST_F(SaveTest, SessionsSavingAtOnceLoseNoWord) {
  for (const bool unnamed : {true, false}) {
    dir_.write("words", "# mine\nfoo\n");
    std::multiset<std::string> expected = {"# mine", "foo"};
    for (int round = 0; round < 5; ++round) {
      std::vector<std::unique_ptr<StartedRun>> runs;
      for (int s = 0; s < 10; ++s) {
        std::string input;
        for (int w = 0; w < 4; ++w) {
          const std::string word = word_of(round * 10 + s, w);
          input += "*" + word + "\n";
          expected.insert(word);
        }
        input += "#\n";
        RunOptions o = options(input);
        std::vector<std::string> args = {"-a", "-p", "words"};
        std::string program = kList;
        if (!unnamed) {
          o.environment.push_back("LD_PRELOAD=" + kShim);
          o.environment.push_back("FAULT_NO_TMPFILE=1");
          if (under_address_sanitizer()) {
            o.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
          }
        }
        runs.push_back(std::make_unique<StartedRun>(program, args, o));
      }
      for (auto& run : runs) {
        const RunResult r = run->wait();
        EXPECT_EQ("", r.err);
        EXPECT_EQ(0, r.status);
      }
      EXPECT_EQ(expected, lines_of(dir_.read("words")))
          << (unnamed ? "" : "named, ") << "round " << round;
      EXPECT_EQ((std::set<std::string>{".cache", "dict", "words"}),
                names_in(dir_.path()));
    }
  }
}

// A list whose lock another program holds past the wait: the save is told
// and the session goes on; its words are saved by the next `#`.
TEST_F(SaveTest, ALockNotHadIsToldAndTheWordsKeptForTheNextSave) {
  dir_.write("words", "foo\n");
  // flock(1) holds the lock for 6 s; the session saves at once and again
  // after 7 s.
  const std::string script =
      "flock words sleep 6 & sleep 0.3; "
      "(printf '*zqab\\n#\\n^zqab\\n'; sleep 7; printf '#\\n') | '" +
      kList + "' -a -p words; wait";
  const RunResult r = run_program("/bin/sh", {"-c", script}, options(""));
  EXPECT_EQ(
      "@(#) International Ispell Version 3.1.20 (but really "
      "spellcheck-list " PROJECT_VERSION ")\n*\n\n",
      r.out);
  EXPECT_EQ(
      "spellcheck-list: words: personal list not saved: locked by another "
      "program for 5 s; kept for the next #\n",
      r.err);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("foo\nzqab\n", dir_.read("words"));
}

// Each ending signal at random moments of sessions that save a large list
// again and again: the list is whole (what it held and some of the words,
// each line once) and nothing else is left beside it, whether the new list
// is written unnamed or under a temporary name.
TEST_F(SaveTest, NoTemporaryFileOutlivesASignal) {
  std::string list;
  for (int i = 0; i < 60000; ++i) list += word_of(i / 600, i % 600) + "x\n";
  std::string input;
  for (int i = 0; i < 400; ++i) {
    input += '*';
    input += word_of(i, 1);
    input += "y\n#\n";
  }
  const std::multiset<std::string> old_lines = lines_of(list);
  std::mt19937 random(20270104);
  int killed = 0;
  for (const bool unnamed : {true, false}) {
    for (const char* s : {"HUP", "INT", "QUIT", "TERM"}) {
      for (int round = 0; round < 3; ++round) {
        dir_.write("words", list);
        dir_.write("input", input);
        const int delay_us = 20000 + static_cast<int>(random() % 200000);
        char delay[32];
        std::snprintf(delay, sizeof delay, "0.%06d", delay_us);
        const std::string command =
            "ulimit -c 0; " +
            std::string(unnamed ? "" : "FAULT_NO_TMPFILE=1 ") +
            "env --default-signal=INT,QUIT '" + kList +
            "' -a -p words <input >/dev/null & pid=$!; sleep " + delay +
            "; kill -" + s + " $pid; wait $pid; echo $?";
        const RunResult r = run_program(
            "/usr/bin/env", {"LD_PRELOAD=" + kShim, "/bin/sh", "-c", command},
            options(""));
        killed += r.out != "0\n";
        const std::string what = std::string("SIG") + s + " after " + delay +
                                 (unnamed ? "" : ", named");
        const std::multiset<std::string> now = lines_of(dir_.read("words"));
        EXPECT_TRUE(std::includes(now.begin(), now.end(), old_lines.begin(),
                                  old_lines.end()))
            << what;
        EXPECT_EQ(std::set<std::string>(now.begin(), now.end()).size(),
                  now.size())
            << what;
        // (The index, when a run lived long enough to write it.)
        std::set<std::string> names = names_in(dir_.path());
        names.erase("dictdx");
        EXPECT_EQ((std::set<std::string>{".cache", "dict", "input", "words"}),
                  names)
            << what;
      }
    }
  }
  // Most signals came while a session ran.
  EXPECT_GT(killed, 12);
}

// Lists that belong to another user, may not be written or have a second
// name, saved by root and by the user nobody: owner, mode and links stay;
// a list that may not be written is told and left as it was, and the
// session goes on.
TEST_F(SaveTest, OwnerModeAndLinksStay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make lists of others";
  mkdir(dir_.file("own").c_str(), 0755);  // root's: nobody may not add files
  chmod(dir_.file("own").c_str(), 0755);
  struct Case {
    std::string name;
    bool as_nobody;
    uid_t owner;  // of the list
    mode_t mode;
    bool linked;  // a second hard link to it
    bool saved;
  };
  const Case cases[] = {
      {"root saves nobody's list", false, kNobody, 0640, false, true},
      {"root saves a read-only list", false, kNobody, 0444, false, false},
      {"root saves a linked list", false, 0, 0600, true, true},
      {"nobody saves its list in root's folder", true, kNobody, 0644, false,
       true},
      {"nobody saves root's list it may write", true, 0, 0666, false, true},
      {"nobody saves a read-only list", true, kNobody, 0444, false, false},
      {"nobody saves root's list", true, 0, 0644, false, false},
      {"nobody saves a linked list", true, kNobody, 0600, true, true},
  };
  for (const Case& c : cases) {
    const std::string list = dir_.file("own/words");
    const std::string link = dir_.file("own/other");
    unlink(list.c_str());
    unlink(link.c_str());
    dir_.write("own/words", "foo\n");
    ASSERT_EQ(0, chown(list.c_str(), c.owner, c.owner));
    ASSERT_EQ(0, chmod(list.c_str(), c.mode));
    if (c.linked) {
      ASSERT_EQ(0, ::link(list.c_str(), link.c_str()));
    }
    RunOptions o = options("*zqab\n#\n^zqab teh\n");
    o.as_user_nobody = c.as_nobody;
    const RunResult r = run_program(kList, {"-a", "-p", list}, o);
    if (!r.setup_error.empty()) {
      GTEST_SKIP() << r.setup_error;
    }
    EXPECT_EQ(0, r.status) << c.name;
    EXPECT_NE(std::string::npos, r.out.find("*\n& teh 1 6: the\n\n")) << c.name;
    EXPECT_EQ(c.saved ? ""
                      : "spellcheck-list: " + list +
                            ": personal list not saved: Permission denied\n",
              r.err)
        << c.name;
    EXPECT_EQ(c.saved ? "foo\nzqab\n" : "foo\n", dir_.read("own/words"))
        << c.name;
    struct stat st;
    ASSERT_EQ(0, stat(list.c_str(), &st));
    EXPECT_EQ(c.owner, st.st_uid) << c.name;
    EXPECT_EQ(c.owner, st.st_gid) << c.name;
    EXPECT_EQ(c.mode, st.st_mode & 07777) << c.name;
    EXPECT_EQ(c.linked ? 2u : 1u, st.st_nlink) << c.name;
    if (c.linked) {
      EXPECT_EQ(dir_.read("own/words"), dir_.read("own/other")) << c.name;
    }
    EXPECT_EQ((std::set<std::string>{"words"}) ==
                  std::set<std::string>(names_in(dir_.file("own"))),
              !c.linked)
        << c.name;
  }
}

}  // namespace
