// spellcheck-list -i on a real terminal: the built program runs in a tmux
// session of a known size, keys are sent to it with send-keys and the
// screen is read with capture-pane, and the files it leaves are compared
// byte for byte. The program runs under a small shell script that records
// its exit status and the terminal's settings before and after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kList = SPELLCHECK_LIST_PATH;

// The words that the tests' dictionary knows.
constexpr char kDict[] =
    "a\nan\nbrown\nbrowns\ncrown\ndog\nescape\nfox\nfrown\nhere\njumps\n"
    "lazy\nline\nlong\nover\nowned\nquick\nred\ntabbed\nthe\nthen\nwith\n"
    "word\nworld\n";

constexpr char kText[] =
    "The quick brwon fox\n"
    "jumps over teh lazy dog.\n"
    "The lazy dog, teh fox.\n";

// Quotes `s` for the shell.
std::string quoted(const std::string& s) {
  std::string q(1, '\'');
  for (char c : s) {
    if (c == '\'') {
      q.append("'\\''");
    } else {
      q.push_back(c);
    }
  }
  q.push_back('\'');
  return q;
}

// A tmux server of its own, with one window of `columns` by `rows` that
// runs spellcheck-list with `args` in the folder `dir`/work, with the home
// `dir`/home and the dictionary `dir`/dict.
class Screen {
 public:
  // With `job_control`, the window runs an interactive shell instead,
  // where the test starts the program by typing job() as a user would, so
  // that it runs as a job of its own that ^Z can stop and fg continue.
  Screen(const TempDir& dir, int columns, int rows,
         const std::vector<std::string>& args, bool job_control = false)
      : dir_(dir), socket_(dir.file("tmux" + std::to_string(++count_))) {
    for (const char* left : {"status", "pid", "stty.before", "stty.after"}) {
      unlink(dir.file(left).c_str());
    }
    job_ = "sh -c 'echo $$ > ../pid; exec \"$@\"' sh env HOME=";
    job_ += quoted(dir.file("home"));
    job_ += " XDG_CONFIG_HOME= SPELLCHECK_DICT= ";
    job_ += quoted(kList);
    job_ += " --dict=";
    job_ += quoted(dir.file("dict"));
    for (const std::string& a : args) {
      job_ += ' ';
      job_ += quoted(a);
    }
    std::string script = "cd ";
    script += quoted(dir.file("work"));
    script += " || exit 1\n";
    if (job_control) {
      script += "PS1='$ ' ENV= exec sh -i\n";
    } else {
      // The shell outlives a ^C that ends the program, to tell its status.
      script += "trap : INT\nstty -g > ../stty.before\n";
      script += job_;
      script += "\necho $? > ../status\nstty -g > ../stty.after\n";
      script += "exec sleep 600\n";
    }
    dir.write("run.sh", script);
    tmux({"new-session", "-d", "-x", std::to_string(columns), "-y",
          std::to_string(rows), "sh " + quoted(dir.file("run.sh"))});
    const std::string pid = tmux({"display-message", "-p", "#{pid}"});
    if (!pid.empty()) server_ = std::stoi(pid);
  }
  // The command line that runs the program, for a shell in the folder
  // `dir`/work.
  const std::string& job() const { return job_; }
  // The server is ended by its process id where kill-server does not
  // reach it, so that no server outlives its test.
  ~Screen() {
    const RunResult r = run_program(
        "/usr/bin/tmux", {"-S", socket_, "-f", "/dev/null", "kill-server"});
    if (r.status != 0 && server_ > 0) kill(server_, SIGTERM);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Runs tmux on the session's server; its standard output.
  std::string tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"-S", socket_, "-f", "/dev/null"});
    const RunResult r = run_program("/usr/bin/tmux", args);
    EXPECT_EQ(0, r.status) << r.err;
    return r.out;
  }
  // The screen's text, one line a row, with the blanks at the ends of
  // rows and the empty rows at the end left out.
  std::string text() const {
    std::string screen = tmux({"capture-pane", "-p"});
    while (screen.size() >= 2 && screen[screen.size() - 2] == '\n') {
      screen.pop_back();
    }
    return screen;
  }
  // The screen with its colours and attributes as escape sequences.
  std::string styled() const { return tmux({"capture-pane", "-p", "-e"}); }
  // Waits until the screen shows `part`; the screen. Fails the test when
  // it does not within ten seconds.
  std::string wait_for(const std::string& part) const {
    std::string screen;
    for (int i = 0; i < 1000; ++i) {
      screen = text();
      if (screen.find(part) != std::string::npos) return screen;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the screen never showed \"" << part << "\":\n" << screen;
    return screen;
  }
  // Sends the keys of `typed` as they are; tmux key names with key().
  void type(const std::string& typed) const {
    tmux({"send-keys", "-l", typed});
  }
  void key(const std::string& name) const { tmux({"send-keys", name}); }
  // Waits until the program has ended; its exit status as the shell gives
  // it (128 + the signal for one that ended it), or -1 after ten seconds.
  int status() const {
    for (int i = 0; i < 1000; ++i) {
      bool exists = false;
      const std::string s = dir_.read("status", &exists);
      if (exists && !s.empty() && s.back() == '\n') return std::stoi(s);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the program did not end:\n" << text();
    return -1;
  }
  pid_t pid() const { return std::stoi(dir_.read("pid")); }
  std::string format(const std::string& f) const {
    return tmux({"display-message", "-p", f});
  }
  // Waits until the format `f` gives `value` (tmux reads what the program
  // wrote in its own time); whether it did within ten seconds.
  bool shows(const std::string& f, const std::string& value) const {
    for (int i = 0; i < 1000; ++i) {
      if (format(f) == value + "\n") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  // A server of its own for each screen: one killed may still be going
  // away when the next starts.
  static inline int count_ = 0;
  const TempDir& dir_;
  std::string socket_;
  std::string job_;
  pid_t server_ = -1;
};

class InteractiveTest : public ::testing::Test {
 protected:
  InteractiveTest() {
    dir_.write("dict", kDict);
    mkdir(dir_.file("home").c_str(), 0755);
    mkdir(dir_.file("work").c_str(), 0755);
    write("f.txt", kText);
  }
  void write(const std::string& name, const std::string& bytes) {
    dir_.write("work/" + name, bytes);
  }
  std::string read(const std::string& name, bool* exists = nullptr) {
    return dir_.read("work/" + name, exists);
  }

  TempDir dir_;
};

// The first screen, whole: the place and count of the word, the lines
// around it with the word in reverse video, the numbered suggestions and
// the keys.
TEST_F(InteractiveTest, FirstScreen) {
  Screen screen(dir_, 100, 30, {"-i", "f.txt"});
  EXPECT_EQ(
      "f.txt:1:11: word 1 of 3\n"
      "\n"
      "The quick brwon fox\n"
      "jumps over teh lazy dog.\n"
      "The lazy dog, teh fox.\n"
      "\n"
      "1) brown\n"
      "2) browns\n"
      "3) frown\n"
      "4) crown\n"
      "\n"
      "1-9 replace  r type  R all  a accept  i personal  p project  s skip  "
      "b back  q save  x leave\n",
      screen.wait_for("word 1 of 3"));
  const std::string styled = screen.styled();
  EXPECT_NE(std::string::npos, styled.find("\x1b[7mbrwon\x1b[")) << styled;
  EXPECT_TRUE(screen.shows("#{alternate_on}", "1"));
  screen.key("x");
  EXPECT_EQ(1, screen.status());
  EXPECT_TRUE(screen.shows("#{alternate_on}", "0"));
  EXPECT_EQ(dir_.read("stty.before"), dir_.read("stty.after"));
}

// What the keys do to the file, and the exit status: 0 when no unknown
// word is left, 1 when some are.
TEST_F(InteractiveTest, Keys) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // sent one after another; "Enter" too
    const char* file;               // the file after the run
    int status;
  };
  const Case cases[] = {
      {"replace by number",
       {"1", "2", "s", "q"},
       "The quick brown fox\njumps over then lazy dog.\nThe lazy dog, teh "
       "fox.\n",
       1},
      {"replace by typed text",
       {"r", "brown", "Enter", "r", "the", "Enter", "r", "then", "Enter"},
       "The quick brown fox\njumps over the lazy dog.\nThe lazy dog, then "
       "fox.\n",
       0},
      {"replace every occurrence",
       {"s", "R", "the", "Enter"},
       "The quick brwon fox\njumps over the lazy dog.\nThe lazy dog, the "
       "fox.\n",
       1},
      {"back undoes the replacement of the word gone back to",
       {"1", "2", "b", "s", "1", "q"},
       "The quick brown fox\njumps over teh lazy dog.\nThe lazy dog, the "
       "fox.\n",
       1},
      {"back undoes a replacement everywhere",
       {"R", "the", "Enter", "b", "1", "q"},
       "The quick brown fox\njumps over teh lazy dog.\nThe lazy dog, teh "
       "fox.\n",
       1},
      {"skip all: the file is not written", {"s", " ", "s"}, kText, 1},
      {"x leaves the file as it was", {"1", "1", "x"}, kText, 1},
      {"Escape gives the typing up; an empty replacement too",
       {"r", "bro", "Escape", "r", "Enter", "1", "q"},
       "The quick brown fox\njumps over teh lazy dog.\nThe lazy dog, teh "
       "fox.\n",
       1},
      {"a accepts every occurrence for the run", {"s", "a"}, kText, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("f.txt", kText);
    Screen screen(dir_, 100, 30, {"-i", "f.txt"});
    screen.wait_for("word 1 of 3");
    for (const std::string& k : c.keys) {
      if (k == "Enter" || k == "Escape") {
        screen.key(k);
      } else {
        screen.type(k);
      }
    }
    EXPECT_EQ(c.status, screen.status()) << screen.text();
    EXPECT_EQ(c.file, read("f.txt"));
    bool backup = true;
    read("f.txt.bak", &backup);
    EXPECT_FALSE(backup);
  }
}

// `i` adds the word to the personal list of the home, `p` to the
// project's words at the top of the work tree, at once; both are known
// from then on, so their other occurrences are passed.
TEST_F(InteractiveTest, PersonalListAndProjectWords) {
  dir_.write("home/.spellcheck-words", "# mine\nzork\n");
  mkdir(dir_.file("work/.git").c_str(), 0755);
  mkdir(dir_.file("work/sub").c_str(), 0755);
  write("sub/g.txt", "brwon teh brwon teh qux\n");
  Screen screen(dir_, 100, 30, {"-i", "sub/g.txt"});
  screen.wait_for("word 1 of 5");
  screen.type("i");
  screen.wait_for("word 2 of 5");
  EXPECT_EQ("# mine\nzork\nbrwon\n", dir_.read("home/.spellcheck-words"));
  screen.type("p");
  // brwon and teh again are passed: qux comes next.
  screen.wait_for("word 5 of 5");
  EXPECT_EQ("teh\n", read(".spellcheck-words"));
  screen.type("q");
  EXPECT_EQ(1, screen.status());
  EXPECT_EQ("brwon teh brwon teh qux\n", read("sub/g.txt"));
}

// A personal list that cannot be saved is told on the screen, and again
// after the walk; the status is 2. The word is accepted for the run all
// the same.
TEST_F(InteractiveTest, PersonalListNotSaved) {
  const std::string list = dir_.file("missing/words");
  write("f.txt", "teh brwon\n");
  Screen screen(dir_, 200, 30, {"-i", "-p", list, "f.txt"});
  screen.wait_for("word 1 of 2");
  screen.type("i");
  const std::string s = screen.wait_for("word 2 of 2");
  EXPECT_NE(std::string::npos,
            s.find("\n" + list +
                   ": personal list not saved: No such file or directory\n"))
      << s;
  screen.type("x");
  EXPECT_EQ(2, screen.status());
  EXPECT_EQ("spellcheck-list: teh: " + list +
                ": personal list not saved: No such file or directory\n",
            screen.text());
}

// A word accepted is suggested at once.
TEST_F(InteractiveTest, AcceptedWordSuggested) {
  write("f.txt", "zorkx zorkz\n");
  Screen screen(dir_, 100, 30, {"-i", "f.txt"});
  screen.wait_for("word 1 of 2");
  screen.type("a");
  const std::string s = screen.wait_for("word 2 of 2");
  EXPECT_NE(std::string::npos, s.find("1) zorkx")) << s;
  screen.type("1");
  EXPECT_EQ(0, screen.status());
  EXPECT_EQ("zorkx zorkx\n", read("f.txt"));
}

// A file written keeps its mode; a symbolic link stays a link and the file
// it names changes; --backup keeps the old contents in FILE.bak.
TEST_F(InteractiveTest, WrittenFile) {
  chmod(dir_.file("work/f.txt").c_str(), 0640);
  mkdir(dir_.file("work/real").c_str(), 0755);
  write("real/target.txt", "teh\n");
  symlink("real/target.txt", dir_.file("work/link.txt").c_str());
  {
    Screen screen(dir_, 100, 30, {"-i", "--backup", "f.txt", "link.txt"});
    screen.wait_for("f.txt:1:11: word 1 of 3");
    screen.type("1");
    screen.type("q");
    screen.wait_for("link.txt:1:1: word 1 of 1");
    screen.type("1");
    // The words of f.txt after q are still unknown.
    EXPECT_EQ(1, screen.status());
  }
  EXPECT_EQ(
      "The quick brown fox\njumps over teh lazy dog.\nThe lazy dog, teh "
      "fox.\n",
      read("f.txt"));
  struct stat st;
  ASSERT_EQ(0, stat(dir_.file("work/f.txt").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ(kText, read("f.txt.bak"));
  ASSERT_EQ(0, lstat(dir_.file("work/link.txt").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ("the\n", read("real/target.txt"));
  EXPECT_EQ("teh\n", read("real/target.txt.bak"));
  // Nothing else is left in the folders.
  bool exists = true;
  read("link.txt.bak", &exists);
  EXPECT_FALSE(exists);
}

// A file changed on disk while it is walked is told and not written.
TEST_F(InteractiveTest, ChangedOnDisk) {
  Screen screen(dir_, 100, 30, {"-i", "f.txt"});
  screen.wait_for("word 1 of 3");
  screen.type("1");
  write("f.txt", "changed meanwhile\n");
  screen.type("q");
  EXPECT_EQ(2, screen.status());
  EXPECT_EQ("changed meanwhile\n", read("f.txt"));
  EXPECT_NE(std::string::npos,
            screen.text().find("spellcheck-list: f.txt: changed on disk "
                               "meanwhile; not written"))
      << screen.text();
}

// Signals: SIGTERM and ^C give the terminal back as it was, leave the
// file as it was and end the program by the signal; a stop (^Z) gives the
// terminal back until the job is continued (fg), which brings the screen
// back.
TEST_F(InteractiveTest, Signals) {
  {
    Screen screen(dir_, 100, 30, {"-i", "f.txt"});
    screen.wait_for("word 1 of 3");
    screen.type("1");
    screen.wait_for("word 2 of 3");
    ASSERT_EQ(0, kill(screen.pid(), SIGTERM));
    EXPECT_EQ(128 + SIGTERM, screen.status());
    EXPECT_TRUE(screen.shows("#{alternate_on}", "0"));
    EXPECT_TRUE(screen.shows("#{cursor_flag}", "1"));
    EXPECT_EQ(dir_.read("stty.before"), dir_.read("stty.after"));
    EXPECT_EQ(kText, read("f.txt"));
  }
  {
    // ^C: SIGINT from the terminal.
    Screen screen(dir_, 100, 30, {"-i", "f.txt"});
    screen.wait_for("word 1 of 3");
    screen.type("1");
    screen.wait_for("word 2 of 3");
    screen.key("C-c");
    EXPECT_EQ(128 + SIGINT, screen.status());
    EXPECT_TRUE(screen.shows("#{alternate_on}", "0"));
    EXPECT_EQ(dir_.read("stty.before"), dir_.read("stty.after"));
    EXPECT_EQ(kText, read("f.txt"));
  }
  {
    // ^Z in a shell with job control, then fg.
    Screen screen(dir_, 100, 30, {"-i", "f.txt"}, true);
    screen.wait_for("$");
    screen.type(screen.job());
    screen.key("Enter");
    screen.wait_for("word 1 of 3");
    screen.type("1");
    screen.wait_for("word 2 of 3");
    screen.key("C-z");
    EXPECT_TRUE(screen.shows("#{alternate_on}", "0"));
    screen.wait_for("Stopped");
    screen.type("fg; echo $? > ../status");
    screen.key("Enter");
    // The screen is back, the replacement made before still there.
    const std::string back = screen.wait_for("word 2 of 3");
    EXPECT_NE(std::string::npos, back.find("The quick brown fox")) << back;
    EXPECT_TRUE(screen.shows("#{alternate_on}", "1"));
    screen.type("q");
    EXPECT_EQ(1, screen.status());
    EXPECT_EQ(
        "The quick brown fox\njumps over teh lazy dog.\nThe lazy dog, teh "
        "fox.\n",
        read("f.txt"));
  }
}

// A resize draws the screen again at the new size; a narrow and short
// terminal shows the word's line cut around the word, the short key line
// and as many suggestions as fit.
TEST_F(InteractiveTest, ResizeAndSmallTerminal) {
  write("f.txt",
        "a long line with a long line with a long line with a long line "
        "brwon here\n");
  Screen screen(dir_, 100, 30, {"-i", "f.txt"});
  screen.wait_for("word 1 of 1");
  screen.tmux({"resize-window", "-x", "30", "-y", "6"});
  EXPECT_EQ(
      "f.txt:1:64: word 1 of 1\n"
      "ne with a long line brwon here\n"
      "1) brown\n"
      "2) browns\n"
      "3) frown\n"
      "1-9 r R a i p s b q x\n",
      screen.wait_for("1-9 r R"));
  screen.tmux({"resize-window", "-x", "100", "-y", "30"});
  screen.wait_for("1-9 replace");
  screen.type("1");
  EXPECT_EQ(0, screen.status());
}

// Tabs are shown as blanks to the next tab stop, UTF-8 as its characters,
// and every byte that a terminal would act on (escape sequences, other
// controls, bytes that are no UTF-8, characters that reorder text) as '?':
// the window's title stays as it was. The keys take two rows where one is
// too narrow.
TEST_F(InteractiveTest, HostileBytesShownInert) {
  write("f.txt",
        "\tcaf\xc3\xa9 brwon \x1b]2;owned\x07 \x1b[2J\x1b[31mred\r\n"
        "\xff\xc2\x9b\xe2\x80\xae\xe4\xb8\xad dog\n");
  Screen screen(dir_, 60, 20, {"-i", "f.txt"});
  const std::string title = screen.format("#{pane_title}");
  EXPECT_EQ(
      "f.txt:1:8: word 1 of 1\n"
      "\n"
      "        caf\xc3\xa9 brwon ?]2;owned? ?[2J?[31mred\n"
      "???\xe4\xb8\xad dog\n"
      "\n"
      "1) brown\n"
      "2) browns\n"
      "3) frown\n"
      "4) crown\n"
      "\n"
      "1-9 replace  r type  R all  a accept  i personal  p project\n"
      "s skip  b back  q save  x leave\n",
      screen.wait_for("word 1 of 1"));
  EXPECT_EQ(title, screen.format("#{pane_title}"));
  screen.type("x");
  EXPECT_EQ(1, screen.status());
}

// Files that cannot be walked (a FIFO, which is not waited on, a folder,
// a missing file) are told once the terminal is given back, in the order
// named; the others are walked; the status is 2.
TEST_F(InteractiveTest, FilesThatCannotBeWalked) {
  ASSERT_EQ(0, mkfifo(dir_.file("work/fifo").c_str(), 0644));
  mkdir(dir_.file("work/folder").c_str(), 0755);
  Screen screen(dir_, 100, 30, {"-i", "fifo", "folder", "f.txt", "missing"});
  screen.wait_for("f.txt:1:11: word 1 of 3");
  screen.type("x");
  EXPECT_EQ(2, screen.status());
  EXPECT_EQ(
      "spellcheck-list: fifo: not a regular file; not walked\n"
      "spellcheck-list: folder: Is a directory\n"
      "spellcheck-list: missing: No such file or directory\n",
      screen.text());
}

// The words walked are those that the list gives, with its options: the
// default skips, --strict, --accept, the personal list, the lists of the
// file's folders and the file's mode.
TEST_F(InteractiveTest, WordsWalkedAreTheListed) {
  write("g.txt", "teh abc1 brwon\n");
  write("n.md", "The brwon fox `wrold` jumps.\n\n```\nwrold over\n```\n");
  write("accept", "brwon\n");
  struct Case {
    std::vector<std::string> args;
    const char* first;  // the first screen's first line
  };
  const Case cases[] = {
      {{"-i", "g.txt"}, "g.txt:1:1: word 1 of 2"},
      {{"-i", "--strict", "g.txt"}, "g.txt:1:1: word 1 of 3"},
      {{"-i", "--accept=accept", "g.txt"}, "g.txt:1:1: word 1 of 1"},
      {{"-i", "-p", "accept", "g.txt"}, "g.txt:1:1: word 1 of 1"},
      // The file's mode: markdown leaves code out; --mode=text reads all.
      {{"-i", "n.md"}, "n.md:1:5: word 1 of 1"},
      {{"-i", "--mode=text", "n.md"}, "n.md:1:5: word 1 of 3"},
  };
  for (const Case& c : cases) {
    Screen screen(dir_, 100, 30, c.args);
    const std::string s = screen.wait_for("word 1 of");
    EXPECT_EQ(c.first, s.substr(0, s.find('\n'))) << c.args[1];
    screen.type("x");
    EXPECT_EQ(1, screen.status());
  }
  // A folder's list: nothing is left to walk.
  write(".spellcheck-words", "teh\nbrwon\n");
  Screen screen(dir_, 100, 30, {"-i", "g.txt"});
  EXPECT_EQ(0, screen.status());
}

// Files without an unknown word are checked without a screen: status 0,
// and nothing on the terminal.
TEST_F(InteractiveTest, CleanFilesShowNoScreen) {
  write("a.txt", "the lazy dog\n");
  write("b.txt", "");
  Screen screen(dir_, 100, 30, {"-i", "a.txt", "b.txt"});
  EXPECT_EQ(0, screen.status());
  EXPECT_EQ("\n", screen.text());
  EXPECT_EQ("the lazy dog\n", read("a.txt"));
}

// Without a terminal: a clear error and status 2, the file unchanged.
TEST_F(InteractiveTest, NoTerminal) {
  RunOptions options;
  options.cwd = dir_.file("work");
  options.environment = {"HOME=" + dir_.file("home"), "SPELLCHECK_DICT"};
  const RunResult r = run_program(
      kList, {"-i", "--dict=" + dir_.file("dict"), "f.txt"}, options);
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(
      "spellcheck-list: -i needs a terminal on standard input and output\n",
      r.err);
  EXPECT_EQ(kText, read("f.txt"));
}

// Usage errors of -i.
TEST_F(InteractiveTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"-i"}, "-i needs a FILE to fix"},
      {{"-i", "-"}, "-i fixes files, not standard input"},
      {{"-i", "-a"}, "-i and -a cannot be given together"},
      {{"-i", "-r", "."}, "-i takes files, not -r"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.cwd = dir_.file("work");
    options.environment = {"HOME=" + dir_.file("home"), "SPELLCHECK_DICT"};
    std::vector<std::string> args = c.args;
    args.push_back("--dict=" + dir_.file("dict"));
    const RunResult r = run_program(kList, args, options);
    EXPECT_EQ(2, r.status) << c.error;
    EXPECT_EQ(std::string("spellcheck-list: ") + c.error +
                  "\nTry 'spellcheck-list --help' for more information.\n",
              r.err);
  }
}

}  // namespace
