// The index file through the three checker programs: an index that does
// not match `dict` is built anew, exactly as on a first run, and one that
// matches is used as it stands; the index file is never written through a
// symbolic link, never replaced when it could not be opened for writing,
// never made for a dictionary that is not a regular file, and no index
// file, however endless, keeps a run from ending. Every run is compared
// with a first run in a fresh directory: standard output, the exit status
// and the index left. spellcheck-list reads the index beside the
// dictionary when it matches and never writes it, nor says anything of it:
// it builds its own in the cache folder (here in the test's directory).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::kNobody;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kSmall = SPELLCHECK_SMALL_PATH;
const std::string kList = SPELLCHECK_LIST_PATH;

// The eleven words, one a line: spellcheck samples apple at 0, fig at 1e
// and kiwi at 3b; spellcheck-small apple alone.
const std::string kEleven =
    "apple\nbanana\ncherry\ndate\nelder\nfig\ngrape\nhazel\niris\njuniper\n"
    "kiwi\n";
const std::string kElevenIndex = "apple 0\nfig 1e\nkiwi 3b\n";
const std::string kText =
    "apple bat fig kiwi lemon aardvark zzz\nGrape juniper Cherry date\n";

struct Program {
  std::string path;
  std::string name;
  bool list;  // spellcheck-list: its arguments and status differ
};

const Program kPrograms[] = {{kSpellcheck, "spellcheck", false},
                             {kSmall, "spellcheck-small", false},
                             {kList, "spellcheck-list", true}};

RunResult run_in(const Program& p, const std::string& dir,
                 RunOptions options = {}) {
  options.cwd = dir;
  options.environment = {"HOME=" + dir, "XDG_CACHE_HOME"};
  return run_program(p.path, {"text"}, options);
}

// What the checkers say of an index on standard error; spellcheck-list
// says none of it.
std::string told(const Program& p, const std::string& message) {
  return p.list ? "" : message;
}

// What a first run without an index gives: its output, status and index.
struct FirstRun {
  RunResult result;
  std::string index;
};

// What spellcheck-list says of a dictionary without a word, on every run.
std::string empty_dict_message(const Program& p, const std::string& dict) {
  const bool empty = dict.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
  return p.list && empty
             ? "spellcheck-list: dict: the dictionary holds no words\n"
             : "";
}

FirstRun first_run(const Program& p, const std::string& dict) {
  TempDir dir;
  dir.write("dict", dict);
  dir.write("text", kText);
  FirstRun first{run_in(p, dir.path()), dir.read("dictdx")};
  EXPECT_EQ(empty_dict_message(p, dict), first.result.err) << p.name;
  return first;
}

std::string mismatch_message(const Program& p) {
  return told(p, p.name + ": dictdx does not match dict: index built anew\n");
}

struct IndexCase {
  std::string name;
  std::string dict;
  std::string dictdx;
  bool matches;  // used as it stands; otherwise built anew
};

TEST(IndexCheckTest, AnIndexOfAnotherDictIsBuiltAnewAsOnAFirstRun) {
  const std::string one_per_line = kEleven;
  const std::vector<IndexCase> cases = {
      {"words added before the first sampled one", "aardvark\n" + kEleven,
       kElevenIndex, false},
      {"a word added between sampled ones",
       "apple\nbanana\nbat\ncherry\ndate\nelder\nfig\ngrape\nhazel\niris\n"
       "juniper\nkiwi\n",
       kElevenIndex, false},
      // The lines still name their words; the new word is read behind the
      // last one.
      {"words added after the last sampled one", kEleven + "lemon\nzzz\n",
       kElevenIndex, true},
      {"a word removed between sampled ones",
       "apple\nbanana\ncherry\ndate\nelder\nfig\ngrape\nhazel\niris\nkiwi\n",
       kElevenIndex, false},
      {"other line ends", "apple\r\nbanana\r\ncherry\r\ndate\r\nelder\r\nfig\n",
       "apple 0\nfig 1e\n", false},
      {"an offset inside a word", kEleven, "apple 0\nig 20\n", false},
      {"an offset one byte early", kEleven, "apple 0\nfig 1d\n", false},
      {"an offset past the end", kEleven, "apple 0\nkiwi 40\n", false},
      {"an empty index", kEleven, "", false},
      {"white space alone", kEleven, " \n\n", false},
      {"lines out of order", kEleven, "apple 0\nkiwi 3b\nfig 1e\n", false},
      {"the first word missing", kEleven, "fig 1e\nkiwi 3b\n", false},
      {"a word longer than dict", kEleven, std::string(200, 'a') + " 0\n",
       false},
      {"an index of an empty dict's words", "", "apple 0\n", false},
      {"the index as built", kEleven, kElevenIndex, true},
      {"hand-made: other case, spacing and line ends, sparser", kEleven,
       "APPLE\t0\r\n  Grape   23\r\nKIWI\n3B", true},
      {"hand-made: the offset at the word itself", kEleven, "apple 0\nfig 1f\n",
       true},
      {"hand-made: every word", kEleven,
       "apple 0\nbanana 5\ncherry c\ndate 13\nelder 18\nfig 1e\ngrape 22\n"
       "hazel 28\niris 2e\njuniper 33\nkiwi 3b\n",
       true},
      {"an empty index of an empty dict", "", "", true},
  };
  for (const Program& p : kPrograms) {
    for (const IndexCase& c : cases) {
      const FirstRun first = first_run(p, c.dict);
      TempDir dir;
      dir.write("dict", c.dict);
      dir.write("text", kText);
      dir.write("dictdx", c.dictdx);
      const std::string what = p.name + ": " + c.name;
      for (int run = 0; run < 2; ++run) {
        const RunResult r = run_in(p, dir.path());
        EXPECT_EQ(first.result.out, r.out) << what << ", run " << run + 1;
        EXPECT_EQ(first.result.status, r.status) << what;
        EXPECT_EQ((c.matches || run == 1 ? "" : mismatch_message(p)) +
                      empty_dict_message(p, c.dict),
                  r.err)
            << what << ", run " << run + 1;
        EXPECT_EQ(c.matches || p.list ? c.dictdx : first.index,
                  dir.read("dictdx"))
            << what;
      }
    }
  }
}

// A dictionary and index whose index was left behind by a dictionary of
// one more word: the old index names "brown" where "bright" now stands.
TEST(IndexCheckTest, TheBundledLetterAfterWordsAreAdded) {
  const auto lines = [](std::vector<std::string> words) {
    std::string dict;
    for (const std::string& w : words) dict += w + "\n";
    return dict;
  };
  const std::string dict =
      lines({"a",    "and",   "brown",    "checker", "dog",  "every", "fox",
             "has",  "it",    "jumps",    "lazy",    "line", "marks", "on",
             "over", "quick", "sentence", "the",     "this", "under", "word"});
  const std::string grown =
      lines({"a",       "about",    "all",   "and",   "bright", "brown",
             "checker", "dog",      "every", "fox",   "has",    "it",
             "jumps",   "lazy",     "line",  "marks", "on",     "over",
             "quick",   "sentence", "the",   "this",  "under",  "word"});
  for (const Program& p : kPrograms) {
    TempDir dir;
    dir.write("dict", dict);
    dir.write("text", "The quick brown fox jumps over the lazy dog.\n");
    const RunResult before = run_in(p, dir.path());
    ASSERT_EQ("", before.err);
    dir.write("dict", grown);
    const RunResult after = run_in(p, dir.path());
    EXPECT_EQ(before.out, after.out) << p.name;
    EXPECT_EQ(mismatch_message(p), after.err) << p.name;
    EXPECT_EQ(first_run(p, grown).index, dir.read("dictdx")) << p.name;
  }
}

// --- Where the index cannot or may not be written ---------------------------

struct Stat {
  bool exists = false;
  mode_t mode = 0;
  uid_t uid = 0;
  bool link = false;
};

Stat stat_of(const std::string& path) {
  struct stat st;
  Stat s;
  if (lstat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.mode = st.st_mode & 07777;
  s.uid = st.st_uid;
  s.link = S_ISLNK(st.st_mode);
  return s;
}

// Runs as the user nobody (when the tests run as root) in `dir`, made a
// shared directory: world-writable and sticky, as /tmp is.
RunResult run_shared(const Program& p, const TempDir& dir) {
  chmod(dir.path().c_str(), 01777);
  RunOptions options;
  options.as_user_nobody = true;
  const RunResult r = run_in(p, dir.path(), options);
  chmod(dir.path().c_str(), 0700);
  return r;
}

std::string link_target(const std::string& path) {
  char buffer[4096];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? "" : std::string(buffer, static_cast<std::size_t>(n));
}

// A sampled word that begins with a NUL byte (the empty word, as the
// lookup reads it) gets the line of a NUL byte and its offset, which the
// next run reads back as naming it: the second run is silent and leaves
// the index as the first wrote it, and both answer alike.
TEST(IndexCheckTest, ASampledWordBeginningWithANulByteReadsBackAsMatching) {
  // Six such words, which sort first, then two more.
  std::string dict;
  for (const char c : {'a', 'b', 'c', 'd', 'e', 'f'}) {
    dict += '\0';
    dict += c;
    dict += '\n';
  }
  dict += "bat\ngnu\n";
  for (const Program& p : kPrograms) {
    TempDir dir;
    dir.write("dict", dict);
    dir.write("text", "bat gnu zz\n");
    const RunResult first = run_in(p, dir.path());
    const std::string index = dir.read("dictdx");
    const RunResult second = run_in(p, dir.path());
    EXPECT_EQ("", first.err) << p.name;
    EXPECT_EQ("", second.err) << p.name;
    EXPECT_EQ(first.out, second.out) << p.name;
    EXPECT_EQ(p.list ? "text:1:9: zz\n" : "bat gnu zz\n        **\n",
              second.out)
        << p.name;
    EXPECT_EQ(index, dir.read("dictdx")) << p.name;
    // spellcheck samples words 1 and 6, spellcheck-small word 1;
    // spellcheck-list writes its own index in its cache folder (the test's
    // folder here), as spellcheck does for this small dictionary.
    std::string own = index;
    if (p.list) {
      struct stat st;
      ASSERT_EQ(0, stat(dir.file("dict").c_str(), &st));
      own = dir.read(".cache/spelltools/" + std::to_string(st.st_dev) + "-" +
                     std::to_string(st.st_ino) + ".dictdx");
    }
    EXPECT_EQ(p.name == "spellcheck-small"
                  ? std::string("\0 0\n", 4)
                  : std::string("\0 0\n", 4) + std::string("\0 e\n", 4),
              own)
        << p.name;
  }
}

TEST(IndexWriteTest, ADanglingLinkIsAnIndexThatCannotBeCreated) {
  for (const Program& p : kPrograms) {
    TempDir dir;
    TempDir elsewhere;
    dir.write("dict", kEleven);
    dir.write("text", kText);
    chmod(elsewhere.path().c_str(), 0777);
    const std::string target = elsewhere.file("planted");
    ASSERT_EQ(0, symlink(target.c_str(), dir.file("dictdx").c_str()));
    const RunResult r = run_shared(p, dir);
    if (!r.setup_error.empty()) GTEST_SKIP() << r.setup_error;
    if (p.list) {
      // spellcheck-list has its own index.
      EXPECT_EQ(first_run(p, kEleven).result.out, r.out);
      EXPECT_EQ("", r.err);
    } else {
      EXPECT_EQ("", r.out) << p.name;
      EXPECT_EQ("Can't open dictdx!\n", r.err) << p.name;
      EXPECT_EQ(1, r.status);
    }
    EXPECT_FALSE(stat_of(target).exists) << p.name;
    EXPECT_TRUE(stat_of(dir.file("dictdx")).link) << p.name;
    EXPECT_EQ(target, link_target(dir.file("dictdx"))) << p.name;
  }
}

TEST(IndexWriteTest, ALinkToAnIndexThatMustBeBuiltAnewIsNotWritten) {
  for (const Program& p : kPrograms) {
    for (const bool matches : {false, true}) {
      TempDir dir;
      TempDir elsewhere;
      dir.write("dict", kEleven);
      dir.write("text", kText);
      const std::string index = matches ? kElevenIndex : "apple 0\nfig 20\n";
      elsewhere.write("index", index);
      chmod(elsewhere.path().c_str(), 0755);
      ASSERT_EQ(0, symlink(elsewhere.file("index").c_str(),
                           dir.file("dictdx").c_str()));
      const RunResult r = run_shared(p, dir);
      if (!r.setup_error.empty()) GTEST_SKIP() << r.setup_error;
      EXPECT_EQ(first_run(p, kEleven).result.out, r.out) << p.name;
      const std::string not_written =
          told(p, p.name + ": dictdx not written: it is a symbolic link\n");
      EXPECT_EQ(matches ? "" : mismatch_message(p) + not_written, r.err)
          << p.name;
      EXPECT_EQ(index, elsewhere.read("index")) << p.name;
      EXPECT_TRUE(stat_of(dir.file("dictdx")).link) << p.name;
    }
  }
}

// An index file that the run may not open for writing, as the user
// nobody: on a first run (it cannot be read either) the checkers end with
// "Can't open dictdx!" and spellcheck-list builds in memory; when it can be
// read and does not match, every program goes on in memory. The file, its
// owner and its mode stay.
TEST(IndexWriteTest, AnIndexThatCannotBeOpenedForWritingIsNotReplaced) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to hand the index to another user";
  }
  struct Case {
    std::string name;
    mode_t mode;
    std::string index;
  };
  const Case cases[] = {
      {"neither readable nor writable", 0000, kElevenIndex},
      {"readable, not writable, not matching", 0444, "apple 0\nfig 20\n"},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      TempDir dir;
      dir.write("dict", kEleven);
      dir.write("text", kText);
      dir.write("dictdx", c.index);
      chmod(dir.file("dictdx").c_str(), c.mode);
      const RunResult r = run_shared(p, dir);
      if (!r.setup_error.empty()) GTEST_SKIP() << r.setup_error;
      const std::string what = p.name + ": " + c.name;
      if (c.mode == 0444) {
        EXPECT_EQ(first_run(p, kEleven).result.out, r.out) << what;
        EXPECT_EQ(mismatch_message(p) +
                      told(p, p.name + ": dictdx not written: Permission "
                                       "denied\n"),
                  r.err)
            << what;
      } else if (p.list) {
        EXPECT_EQ(first_run(p, kEleven).result.out, r.out) << what;
        EXPECT_EQ("", r.err) << what;
      } else {
        EXPECT_EQ("", r.out) << what;
        EXPECT_EQ("Can't open dictdx!\n", r.err) << what;
        EXPECT_EQ(1, r.status) << what;
      }
      const Stat after = stat_of(dir.file("dictdx"));
      EXPECT_EQ(c.mode, after.mode) << what;
      EXPECT_EQ(0u, after.uid) << what;
      EXPECT_EQ(c.index, dir.read("dictdx")) << what;
    }
  }
}

// A write-only index of the user that runs the program cannot be read, so
// it is built, and the new file keeps its mode and owner.
TEST(IndexWriteTest, AWriteOnlyIndexKeepsItsModeAndOwner) {
  for (const Program& p : kPrograms) {
    TempDir dir;
    dir.write("dict", kEleven);
    dir.write("text", kText);
    dir.write("dictdx", "old\n");
    chmod(dir.file("dictdx").c_str(), 0220);
    const uid_t owner = geteuid() == 0 ? kNobody : geteuid();
    if (geteuid() == 0) chown(dir.file("dictdx").c_str(), kNobody, kNobody);
    const RunResult r = run_shared(p, dir);
    if (!r.setup_error.empty()) GTEST_SKIP() << r.setup_error;
    EXPECT_EQ(first_run(p, kEleven).result.out, r.out) << p.name;
    EXPECT_EQ("", r.err) << p.name;
    const Stat after = stat_of(dir.file("dictdx"));
    EXPECT_EQ(0220u, after.mode) << p.name;
    EXPECT_EQ(owner, after.uid) << p.name;
    chmod(dir.file("dictdx").c_str(), 0600);
    EXPECT_EQ(p.list ? "old\n" : first_run(p, kEleven).index,
              dir.read("dictdx"))
        << p.name;
  }
}

// --- Dictionaries and indexes that are not regular files --------------------

// A dictionary read from a pipe has its index in memory only: two runs
// with other piped dictionaries each answer from their own.
TEST(IndexSourceTest, APipedDictionaryHasNoIndexFile) {
  struct Case {
    std::string dict;
    std::string out;
  };
  const Case cases[] = {
      {"apple\nbat\n", "text:1:11: fig\n"},
      {"apple\nfig\n", "text:1:7: bat\n"},
  };
  const bool stale = access("/dev/stdindx", F_OK) == 0;
  TempDir dir;
  dir.write("text", "apple bat fig\n");
  for (const Case& c : cases) {
    dir.write("words", c.dict);
    RunOptions options;
    options.cwd = dir.path();
    const RunResult r = run_program(
        "/bin/sh", {"-c", "cat words | '" + kList + "' --dict=/dev/stdin text"},
        options);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(1, r.status);
  }
  if (!stale) {
    EXPECT_NE(0, access("/dev/stdindx", F_OK));
  }
  // The checkers, with `dict` a FIFO that a shell feeds.
  for (const Program& p : kPrograms) {
    if (p.list) continue;
    for (const Case& c : cases) {
      TempDir fifo_dir;
      fifo_dir.write("text", "apple bat fig\n");
      ASSERT_EQ(0, mkfifo(fifo_dir.file("dict").c_str(), 0600));
      fifo_dir.write("words", c.dict);
      RunOptions options;
      options.cwd = fifo_dir.path();
      const RunResult r = run_program(
          "/bin/sh", {"-c", "cat words > dict & exec '" + p.path + "' text"},
          options);
      const bool has_fig = c.dict.find("fig") != std::string::npos;
      const std::string marks = has_fig ? "      ***    \n" : "          ***\n";
      EXPECT_EQ("apple bat fig\n" + marks, r.out) << p.name;
      EXPECT_EQ("", r.err) << p.name;
      EXPECT_FALSE(fifo_dir.exists("dictdx")) << p.name;
    }
  }
}

// An index that never ends (a device, a FIFO fed for ever) is read only as
// far as a line can match `dict`, then built anew in memory.
TEST(IndexSourceTest, AnEndlessIndexIsReadOnlyAsFarAsItCouldMatch) {
  struct Case {
    std::string name;
    std::string setup;  // shell commands that make `dictdx`
    std::string not_written;
  };
  const Case cases[] = {
      {"a link to /dev/zero", "ln -s /dev/zero dictdx",
       "it is a symbolic link"},
      {"a FIFO fed blanks for ever",
       "mkfifo dictdx; timeout 20 sh -c \"yes ' ' > dictdx\" &",
       "it is not a regular file"},
      {"a FIFO fed a long word for ever",
       "mkfifo dictdx; timeout 20 sh -c \"(printf 'apple 0\\n'; yes a | tr -d "
       "'\\n') > dictdx\" &",
       "it is not a regular file"},
      {"a FIFO fed digits for ever",
       "mkfifo dictdx; timeout 20 sh -c \"(printf 'apple '; yes 0 | tr -d "
       "'\\n') > dictdx\" &",
       "it is not a regular file"},
  };
  for (const Program& p : kPrograms) {
    const FirstRun first = first_run(p, kEleven);
    for (const Case& c : cases) {
      TempDir dir;
      dir.write("dict", kEleven);
      dir.write("text", kText);
      RunOptions options;
      options.cwd = dir.path();
      options.environment = {"HOME=" + dir.path(), "XDG_CACHE_HOME"};
      // The writer is stopped before the directory is removed: one that
      // opened `dictdx` only after the FIFO was gone would fill a regular
      // file of that name for 20 s.
      const RunResult r = run_program(
          "/bin/sh",
          {"-c", c.setup + "\ntimeout 20 '" + p.path +
                     "' text\nstatus=$?\nkill $! 2>/dev/null\nwait\n"
                     "exit $status"},
          options);
      const std::string what = p.name + ": " + c.name;
      EXPECT_EQ(first.result.status, r.status) << what;
      EXPECT_EQ(first.result.out, r.out) << what;
      EXPECT_EQ(
          mismatch_message(p) +
              told(p, p.name + ": dictdx not written: " + c.not_written + "\n"),
          r.err)
          << what;
    }
  }
}

}  // namespace
