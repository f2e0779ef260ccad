// spellcheck-list -a, the ispell pipe protocol, through the built program:
// every answer and every line prefix byte for byte, the personal list saved
// and read back, -l and -v; and a session held through pipes as an editor
// holds it, one line sent and its answer awaited before the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kList = SPELLCHECK_LIST_PATH;
const std::string kDefaultDict = SPELLTOOLS_DEFAULT_DICT;
const std::string kVersionLine =
    std::string(
        "@(#) International Ispell Version 3.1.20 (but really "
        "spellcheck-list ") +
    PROJECT_VERSION + ")\n";

// The dictionary and its levels: `cat` the most common of the words one
// letter from `cxt`.
constexpr char kDict[] = "a\ncat\ncot\ncut\ndog\ndon\nfox\nlazy\nquick\nthe\n";
constexpr char kLevels[] = "cat 10\ncot 40\ncut 70\n";

class PipeTest : public ::testing::Test {
 protected:
  PipeTest() {
    dir_.write("dict", kDict);
    dir_.write("dict.levels", kLevels);
  }
  RunOptions options(const std::string& input) {
    RunOptions o;
    o.cwd = dir_.path();
    o.input = input;
    o.environment = {"HOME=" + dir_.path(), "SPELLCHECK_DICT",
                     "XDG_CACHE_HOME"};
    return o;
  }
  RunResult run(const std::vector<std::string>& args,
                const std::string& input = "") {
    return run_program(kList, args, options(input));
  }
  // A session of -a on `input`: what follows the version line.
  std::string session(const std::string& input,
                      const std::vector<std::string>& more_args = {}) {
    std::vector<std::string> args = {"-a"};
    args.insert(args.end(), more_args.begin(), more_args.end());
    const RunResult r = run(args, input);
    EXPECT_EQ(0, r.status) << input;
    EXPECT_EQ("", r.err) << input;
    EXPECT_EQ(0u, r.out.find(kVersionLine)) << input;
    return r.out.substr(r.out.find('\n') + 1);
  }

  TempDir dir_;
};

TEST_F(PipeTest, AnswersLineByLine) {
  const std::string x31(31, 'x');
  struct Case {
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      // Known words, unknown ones with and without suggestions, in the
      // typed case, each line ended by an empty line.
      {"^the cat\n", "*\n*\n\n"},
      {"^Teh qiuck fox\n", "& Teh 1 1: The\n& qiuck 1 5: quick\n*\n\n"},
      {"^cxt CXT\n",
       "& cxt 4 1: cat, cot, cut, fox\n& CXT 4 5: CAT, COT, CUT, FOX\n\n"},
      {"^zzzqqqxxx\n", "# zzzqqqxxx 1\n\n"},
      {"^" + x31 + " teh\n", "# " + x31 + " 1\n& teh 1 33: the\n\n"},
      // OFFSET counts bytes of the line as sent from 0: the `^`, blanks,
      // tabs and punctuation before a word.
      {"teh\n", "& teh 1 0: the\n\n"},
      {"  \tteh\n", "& teh 1 3: the\n\n"},
      {"^  \tteh, (teh)\n", "& teh 1 4: the\n& teh 1 10: the\n\n"},
      {"^teh\r\n", "& teh 1 1: the\n\n"},
      // Words joined by apostrophes are one answer, with the suggestions
      // for the unknown part put in its place (`s` and `t` accepted first).
      {"@s\n@t\n^don't cat's\n", "*\n*\n\n"},
      {"@s\n^cxt's\n", "& cxt's 4 1: cat's, cot's, cut's, fox's\n\n"},
      {"@s\n@t\n^don't qiuck's\n", "*\n& qiuck's 1 7: quick's\n\n"},
      {"@s\n@t\n^the'qiuck\n", "& the'qiuck 1 1: the'quick\n\n"},
      {"@s\n@t\n^a's the 'cat' don''t\n", "*\n*\n*\n*\n*\n\n"},
      // An empty line gets an empty line; a line without words as well.
      {"\n", "\n"},
      {"^\n", "\n"},
      {"^ ... \n", "\n"},
      // Terse mode leaves out the known words; `%` brings them back.
      {"!\n^the teh cat\n%\n^the\n", "& teh 1 5: the\n\n*\n\n"},
      // Modes and aspell's commands are taken without an answer.
      {"+\n-\n~tex\n~nroff\n`\n$$ra teh,the\n$$cs run-together,true\n^teh\n",
       "& teh 1 1: the\n\n"},
      // A `$` alone is text.
      {"$ teh\n", "& teh 1 2: the\n\n"},
      // Words accepted for the session, known since and suggested.
      {"@qiuck\n^qiuck\n", "*\n\n"},
      {"@Spelltools\n^sepltools the\n", "& sepltools 1 1: Spelltools\n*\n\n"},
      {"@don't\n^don't dont\n", "*\n& dont 3 7: don, cot, dog\n\n"},
      // The last line is answered also without its line feed.
      {"^teh", "& teh 1 1: the\n\n"},
      // The default skips of spellcheck-list: numbers, URLs, e-mail
      // addresses, words beside letters outside ASCII; offsets in bytes.
      {"^teh 2022 x86 http://teh.example/teh teh\n",
       "& teh 1 1: the\n& teh 1 37: the\n\n"},
      {"^jdoe@teh.example, teh caf\xc3\xa9 \xe2\x80\x9cteh\xe2\x80\x9d\n",
       "& teh 1 19: the\n& teh 1 32: the\n\n"},
      // Several lines in one.
      {"^teh\n^the\n", "& teh 1 1: the\n\n*\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.out, session(c.input)) << c.input;
  }
}

// A line that reaches the program in two reads, its writer pausing between
// the parts, is answered whole, as when it comes in one: cut in a word,
// before its line feed, between CR and LF, after the `^`, in a command and
// at an apostrophe.
TEST_F(PipeTest, ALineSentInTwoPartsIsAnsweredWhole) {
  struct Case {
    std::string first;
    std::string second;
    std::string out;
  };
  const Case cases[] = {
      {"^te", "h cat\n", "& teh 1 1: the\n*\n\n"},
      {"^the qiuck", "\n^teh\n", "*\n& qiuck 1 5: quick\n\n& teh 1 1: the\n\n"},
      {"^teh\r", "\n", "& teh 1 1: the\n\n"},
      {"^", "teh\n", "& teh 1 1: the\n\n"},
      {"@qiu", "ck\n^qiuck\n", "*\n\n"},
      {"@s\n^cxt'", "s\n", "& cxt's 4 1: cat's, cot's, cut's, fox's\n\n"},
      {"^teh cat\n^c", "xt",
       "& teh 1 1: the\n*\n\n& cxt 4 1: cat, cot, cut, fox\n\n"},
  };
  // sh -c SCRIPT PROGRAM FIRST SECOND: the two parts a pause apart.
  const std::string script =
      "(printf '%s' \"$1\"; sleep 0.2; printf '%s' \"$2\") | \"$0\" -a";
  for (const Case& c : cases) {
    const std::string what = c.first + "|" + c.second;
    EXPECT_EQ(c.out, session(c.first + c.second)) << what;
    const RunResult r = run_program(
        "/bin/sh", {"-c", script, kList, c.first, c.second}, options(""));
    EXPECT_EQ(kVersionLine + c.out, r.out) << what;
    EXPECT_EQ("", r.err) << what;
    EXPECT_EQ(0, r.status) << what;
  }
}

TEST_F(PipeTest, WordsAcceptedBetweenSuggestionsAreSuggestedNext) {
  // Each kind of accept after the suggestions have begun: the next answer
  // suggests the word, in the typed case, ranked by its cost and its level
  // when the levels name it (cxtx), a word with a capital after those
  // without for a word typed in lower case (Cxta); a word accepted again or
  // known already
  // changes nothing.
  dir_.write("dict.levels", std::string(kLevels) + "cxtx 20\n");
  EXPECT_EQ(
      "& cxt 4 1: cat, cot, cut, fox\n\n"
      "& cxt 5 1: cxtt, cat, cot, cut, fox\n\n"
      "*\n& Cxt 6 6: Cxtt, Cxta, Cat, Cot, Cut, Fox\n\n"
      "& cxtq 6 1: cxts, cxtt, Cxta, cat, cot, cut\n\n"
      "& cxt 7 1: cxtt, cxts, cat, cot, Cxta, cut, fox\n\n"
      "& zzzqqqx 1 1: zzzqqq\n& cxt 7 9: cxtt, cxts, cat, cot, Cxta, cut, "
      "fox\n\n"
      "& cxt 8 1: cxtx, cxtt, cxts, cat, cot, Cxta, cut, fox\n\n",
      session("^cxt\n@cxtt\n^cxt\n*Cxta\n^cxtt Cxt\n&CXTS\n^cxtq\n@cat\n^cxt\n"
              "@cxtt\n@zzzqqq\n^zzzqqqx cxt\n@cxtx\n^cxt\n"));
}

TEST_F(PipeTest, VersionAndOptions) {
  // -v and -vv write the version line alone and read no dictionary.
  unlink(dir_.file("dict").c_str());
  for (const char* v : {"-v", "-vv", "-av"}) {
    const RunResult r = run({v});
    EXPECT_EQ(kVersionLine, r.out) << v;
    EXPECT_EQ("", r.err) << v;
    EXPECT_EQ(0, r.status) << v;
  }
  dir_.write("dict", kDict);
  // The options that ispell.el passes change nothing.
  EXPECT_EQ("& teh 1 1: the\n\n", session("^teh\n", {"-m", "-B", "-C", "-S"}));
  // --strict checks every word that spellcheck marks.
  EXPECT_EQ("# x86 1\n& teh 1 5: the\n\n", session("^x86 teh\n", {"--strict"}));
  // -d names a dictionary file, by a path or a name found here.
  dir_.write("other", "teh\n");
  EXPECT_EQ("*\n\n", session("^teh\n", {"-d", "other"}));
  EXPECT_EQ("*\n\n", session("^teh\n", {"-d", dir_.file("other")}));
  EXPECT_EQ("*\n\n", session("^teh\n", {"-d./other"}));
  // A name that is no file here is an installed dictionary.
  RunResult r = run({"-a", "-d", "no_such"}, "^teh\n");
  const std::string installed =
      kDefaultDict.substr(0, kDefaultDict.rfind('/') + 1) + "no_such.dict";
  EXPECT_EQ("spellcheck-list: " + installed + ": No such file or directory\n",
            r.err);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(2, r.status);
  r = run({"-a", "-d", "no_such.dict"}, "^teh\n");
  EXPECT_EQ("spellcheck-list: " + installed + ": No such file or directory\n",
            r.err);
  // The protocol reads standard input only.
  r = run({"-a", "file"}, "^teh\n");
  EXPECT_EQ(
      "spellcheck-list: -a reads standard input only\n"
      "Try 'spellcheck-list --help' for more information.\n",
      r.err);
  EXPECT_EQ(2, r.status);
}

TEST_F(PipeTest, ListMode) {
  // -l lists the unknown words of its input one a line, as --words does,
  // with the personal list of -p; as ispell -l, its status is 0 unless
  // something failed, for flyspell takes any other for a failure.
  dir_.write("mine", "qiuck\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {{"-l"}, "teh\nqiuck\nteh\n", 0},
      {{"-l", "-B", "-d", "dict"}, "teh\nqiuck\nteh\n", 0},
      {{"-l", "-p", "mine"}, "teh\nteh\n", 0},
      {{"-l", "-p", dir_.file("mine")}, "teh\nteh\n", 0},
      {{"-l", "missing"}, "", 2},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args, "the teh fox\nqiuck, teh\n");
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.status == 2, !r.err.empty()) << r.err;
    EXPECT_EQ(c.status, r.status);
  }
  EXPECT_EQ(0, run({"-l"}, "the fox\n").status);
}

TEST_F(PipeTest, NothingOnStandardErrorInASession) {
  // An editor takes any line on standard error for the speller's failure:
  // a line of the personal list or of --accept that is not a word is
  // skipped without a word (outside the protocol it is told); the notes of
  // the dictionary (out of order here) come after the session.
  dir_.write(".spellcheck-words", "qiuck\nnot a word\n");
  dir_.write("project", "zorro\nbad line\n");
  EXPECT_EQ("*\n*\n\n", session("^qiuck zorro\n", {"--accept=project"}));
  const RunResult listed = run({"-w", "--accept=project"}, "qiuck zorro\n");
  EXPECT_EQ("", listed.out);
  EXPECT_EQ(
      "spellcheck-list: project:2: not a word: bad line\n"
      "spellcheck-list: " +
          dir_.file(".spellcheck-words") + ":2: not a word: not a word\n",
      listed.err);
  dir_.write("unsorted", "the\nfox\n");
  const RunResult r = run({"-a", "-d", dir_.file("unsorted")}, "^the fox\n");
  EXPECT_EQ(0u, r.out.find(kVersionLine));
  EXPECT_EQ("spellcheck-list: " + dir_.file("unsorted") +
                ":2: fox sorts before the; looked up unsorted (dictsort -u "
                "makes it sorted)\n",
            r.err);
  EXPECT_NE(std::string::npos, r.out.find("*\n*\n\n"));
}

TEST_F(PipeTest, PersonalListSavedAndReadBack) {
  // A save with no word added makes no list.
  EXPECT_EQ("*\n\n", session("#\n@qiuck\n#\n^qiuck\n#\n"));
  EXPECT_FALSE(dir_.exists(".spellcheck-words"));
  // `*WORD` adds the word, `&WORD` adds it in lower case; each part of a
  // word joined by apostrophes that is not known is added (`s` is
  // accepted for the session first); `#` saves. A word added with a
  // capital is accepted so and in capitals, not in lower case.
  EXPECT_EQ("*\n*\n*\n& jane's 1 20: Jane's\n\n",
            session("@s\n*qiuck\n&Zorro\n*Jane's\n^qiuck zorro Jane's "
                    "jane's\n#\n"));
  EXPECT_EQ("qiuck\nzorro\nJane\n", dir_.read(".spellcheck-words"));
  // Read back by the next session and by the list.
  EXPECT_EQ("*\n*\n\n", session("^Qiuck ZORRO\n"));
  EXPECT_EQ("", run({"-w"}, "qiuck zorro\n").out);
  // A known word, a word saved before and what is not a word are not
  // added; a save without a word added leaves the file as it is.
  EXPECT_EQ("", session("*the\n*qiuck\n* \n*...\n#\n"));
  EXPECT_EQ("qiuck\nzorro\nJane\n", dir_.read(".spellcheck-words"));
  // Words added to the list as it is at the save: its lines, comments
  // and all, are kept, and a last line without a line feed ended.
  dir_.write(".spellcheck-words", "# mine\nzorro");
  EXPECT_EQ("", session("*foo\n#\n*bar\n*zorro\n#\n"));
  EXPECT_EQ("# mine\nzorro\nfoo\nbar\n", dir_.read(".spellcheck-words"));
  // -p names the list; a symbolic link to it is followed and kept.
  dir_.write("words.txt", "foo\n");
  ASSERT_EQ(0, symlink("words.txt", dir_.file("link").c_str()));
  EXPECT_EQ("*\n\n", session("*bar\n#\n^foo\n", {"-p", "link"}));
  EXPECT_EQ("foo\nbar\n", dir_.read("words.txt"));
  struct stat st;
  ASSERT_EQ(0, lstat(dir_.file("link").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A new list gets the mode of a new file; an old one keeps its mode.
  chmod(dir_.file("words.txt").c_str(), 0640);
  session("*baz\n#\n", {"-p", "words.txt"});
  ASSERT_EQ(0, stat(dir_.file("words.txt").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ("foo\nbar\nbaz\n", dir_.read("words.txt"));
  // `@WORD` is never saved.
  session("@session\n#\n", {"-p", "words.txt"});
  EXPECT_EQ("foo\nbar\nbaz\n", dir_.read("words.txt"));
  // No temporary file is left beside the lists.
  int entries = 0;
  for (const char* name : {"dict", "dict.levels", ".spellcheck-words",
                           "words.txt", "link", ".cache"}) {
    entries += dir_.exists(name);
  }
  EXPECT_EQ(6, entries);
}

TEST_F(PipeTest, SaveThatFailsIsToldAndTheSessionGoesOn) {
  mkdir(dir_.file("folder").c_str(), 0755);
  // A dangling link is not replaced by the list.
  ASSERT_EQ(0, symlink("nothere", dir_.file("dangling").c_str()));
  // A list that cannot be read is left out without a word when the
  // session starts (outside the protocol it is told).
  struct Case {
    std::string personal;
    std::string reason;
  };
  const Case cases[] = {
      {"missing/words", "No such file or directory"},
      {"folder", "Is a directory"},
      {"/dev/null", "Invalid argument"},
      {"dangling", "No such file or directory"},
      // A device that never ends is read up to a bound, then refused.
      {"/dev/zero", "Invalid argument"},
  };
  for (const Case& c : cases) {
    const RunResult r =
        run({"-a", "-p", c.personal}, "*qiuck\n#\n^qiuck teh\n#\n");
    EXPECT_EQ(kVersionLine + "*\n& teh 1 7: the\n\n", r.out) << c.personal;
    const std::string told = "spellcheck-list: " + c.personal +
                             ": personal list not saved: " + c.reason + "\n";
    EXPECT_EQ(told + told, r.err) << c.personal;
    EXPECT_EQ(0, r.status) << c.personal;
  }
  struct stat st;
  ASSERT_EQ(0, lstat(dir_.file("dangling").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_FALSE(dir_.exists("nothere"));
  // A list in a folder that may not be written, as the user nobody.
  mkdir(dir_.file("locked").c_str(), 0755);
  dir_.write("locked/words", "foo\n");
  chmod(dir_.file("locked").c_str(), 0555);
  RunOptions o = options("*qiuck\n#\n^qiuck\n");
  o.as_user_nobody = true;
  chmod(dir_.path().c_str(), 0755);
  const RunResult r =
      run_program(kList, {"-a", "-p", dir_.file("locked/words")}, o);
  chmod(dir_.file("locked").c_str(), 0755);
  if (!r.setup_error.empty()) GTEST_SKIP() << r.setup_error;
  EXPECT_EQ(kVersionLine + "*\n\n", r.out);
  EXPECT_EQ("spellcheck-list: " + dir_.file("locked/words") +
                ": personal list not saved: Permission denied\n",
            r.err);
  EXPECT_EQ("foo\n", dir_.read("locked/words"));
}

// Words added where there is no list to save them to: what is missing is
// told at each `#`, and the session goes on.
TEST_F(PipeTest, NoListToSaveToSaysWhatIsMissing) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> environment;
    std::string told;
  };
  const Case cases[] = {
      {{"-a"},
       {"HOME"},
       "spellcheck-list: personal list not saved: no home directory (HOME) "
       "and no -p FILE\n"},
      {{"-a", "--strict"},
       {"HOME=" + dir_.path()},
       "spellcheck-list: personal list not saved: --strict and no -p FILE\n"},
      {{"-a", "--strict"},
       {"HOME"},
       "spellcheck-list: personal list not saved: --strict and no -p FILE\n"},
  };
  for (const Case& c : cases) {
    RunOptions o = options("*qiuck\n#\n^qiuck\n#\n");
    o.environment = c.environment;
    o.environment.push_back("SPELLCHECK_DICT");
    const RunResult r = run_program(kList, c.args, o);
    EXPECT_EQ(kVersionLine + "*\n\n", r.out) << c.told;
    EXPECT_EQ(c.told + c.told, r.err);
    EXPECT_EQ(0, r.status) << c.told;
  }
  EXPECT_FALSE(dir_.exists(".spellcheck-words"));
}

// A session held as an editor holds it: the program started with pipes,
// each line written and its answer read before the next line is sent. A
// program that kept its answers buffered would leave the editor waiting.
class PipeSession {
 public:
  PipeSession(const std::vector<std::string>& args, const std::string& cwd) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      // Standard error goes to the file `err` of the directory.
      const int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || dup2(err, 2) < 0) _exit(126);
      close(err);
      setenv("HOME", cwd.c_str(), 1);
      unsetenv("SPELLCHECK_DICT");
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(kList.c_str()));
      for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(kList.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~PipeSession() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  PipeSession(const PipeSession&) = delete;
  PipeSession& operator=(const PipeSession&) = delete;

  // Ends the input and waits for the program; returns its exit status.
  int finish() {
    close(to_);
    to_ = -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Writes `bytes` whole.
  bool send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(to_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Reads until what was read ends in `end`, or 10 seconds pass; returns
  // what was read.
  std::string read_until(const std::string& end) {
    std::string got;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < end.size() ||
           got.compare(got.size() - end.size(), end.size(), end) != 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[65536];
      const ssize_t n = read(from_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
};

TEST_F(PipeTest, EachAnswerIsWrittenBeforeTheNextLineIsRead) {
  PipeSession s({"-a"}, dir_.path());
  EXPECT_EQ(kVersionLine, s.read_until("\n"));
  struct Exchange {
    std::string line;
    std::string answer;
  };
  const Exchange exchanges[] = {
      {"!\n", ""},
      {"%\n", ""},
      {"^teh\n", "& teh 1 1: the\n\n"},
      {"@qiuck\n", ""},
      {"^the qiuck\n", "*\n*\n\n"},
      {"\n", "\n"},
  };
  for (const Exchange& e : exchanges) {
    ASSERT_TRUE(s.send(e.line));
    if (!e.answer.empty()) {
      EXPECT_EQ(e.answer, s.read_until(e.answer)) << e.line;
    }
  }
  // A line of a megabyte, and a thousand lines sent at once.
  std::string big = "^";
  for (int i = 0; i < 100000; ++i) big += "the teh. ";
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    expected += "*\n& teh 1 " + std::to_string(1 + 9 * i + 4) + ": the\n";
  }
  ASSERT_TRUE(s.send(big + "\n"));
  EXPECT_EQ(expected + "\n", s.read_until("\n\n"));
  std::string lines;
  std::string answers;
  for (int i = 0; i < 1000; ++i) {
    lines += "^teh\n";
    answers += "& teh 1 1: the\n\n";
  }
  ASSERT_TRUE(s.send(lines + "^the\n"));
  EXPECT_EQ(answers + "*\n\n", s.read_until("*\n\n"));
}

// A dictionary cut short while an editor's session reads it ends the
// session with its message after the answers given, not with a crash.
TEST_F(PipeTest, ADictionaryCutShortEndsTheSessionAndIsTold) {
  std::string words;
  for (int i = 0; i < 40000; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "w%06d\n", i);
    words += word;
  }
  dir_.write("big", words);
  PipeSession s({"-a", "--strict", "-d", "./big"}, dir_.path());
  EXPECT_EQ(kVersionLine, s.read_until("\n"));
  ASSERT_TRUE(s.send("^w000005 wxyz\n"));
  EXPECT_EQ("*\n# wxyz 9\n\n", s.read_until("\n\n"));
  ASSERT_EQ(0, truncate(dir_.file("big").c_str(), 10));
  ASSERT_TRUE(s.send("^w039999 w020000\n"));
  EXPECT_EQ(2, s.finish());
  EXPECT_EQ("spellcheck-list: ./big changed while it was read\n",
            dir_.read("err"));
}

}  // namespace
