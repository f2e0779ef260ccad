// Which files spellcheck-list -r reads, and a project's words and
// settings, through the built program: git's ignore rules against
// `git check-ignore` itself, the names left out, --exclude, --include and
// --exclude-dir, the lists .spellcheck-words of folders and the file of
// settings .spellcheckrc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kList = SPELLCHECK_LIST_PATH;

// A home, a dictionary and a tree of files below them, each file holding
// the one word `xyzzy`, which the dictionary lacks.
class FilesTest : public ::testing::Test {
 protected:
  FilesTest() { reset(); }
  // Starts again in a fresh directory.
  void reset() {
    dir_.emplace();
    dir_->write("dict", "the\n");
    make_folder("home");
    make_folder("tree");
  }
  void make_folder(const std::string& path) {
    mkdir(dir_->file(path).c_str(), 0755);
  }
  // Writes `bytes` to `path` below the tree, making its folders.
  void write(const std::string& path, const std::string& bytes) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      make_folder("tree/" + path.substr(0, slash));
    }
    dir_->write("tree/" + path, bytes);
  }
  RunOptions in_tree(const std::string& cwd = "tree") {
    RunOptions options;
    options.cwd = dir_->file(cwd);
    options.environment = {"HOME=" + dir_->file("home"), "XDG_CONFIG_HOME",
                           "SPELLCHECK_DICT", "GIT_CONFIG_NOSYSTEM=1"};
    return options;
  }
  RunResult list(std::vector<std::string> args,
                 const std::string& cwd = "tree") {
    args.push_back("--dict=" + dir_->file("dict"));
    return run_program(kList, args, in_tree(cwd));
  }
  bool git(const std::vector<std::string>& args, const std::string& input = "",
           std::string* out = nullptr) {
    RunOptions options = in_tree();
    options.input = input;
    const RunResult r = run_program("/usr/bin/env", args, options);
    if (out != nullptr) *out = r.out;
    return r.status == 0 || (r.status == 1 && out != nullptr);
  }

  std::optional<TempDir> dir_;
};

// The files of the lines of `out` ("FILE:1:1: xyzzy"), in their order.
std::vector<std::string> listed_files(const std::string& out) {
  std::vector<std::string> files;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    files.push_back(line.substr(0, line.find(':')));
  }
  return files;
}

// The files of every case; the walk reads them in this (byte) order.
const std::vector<std::string> kTreeFiles = {
    ".env",
    ".github/CONTRIBUTING.md",
    "README.md",
    "app.min.js",
    "build/keep/k.txt",
    "build/out.txt",
    "cache",
    "debug.log",
    "docs/a.md",
    "docs/api/b.md",
    "keep.log",
    "notes.txt",
    "package-lock.json",
    "src/deep/er/x.log",
    "src/gen/g.c",
    "src/main.c",
    "src/main.o",
    "sub/cache/c.txt",
};
// Of them, those left out by their names, whatever git says.
const std::set<std::string> kGenerated = {"app.min.js", "package-lock.json"};

TEST_F(FilesTest, GitIgnoreAsGitCheckIgnore) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> ignore_files;  // path -> text
    std::vector<std::string> listed;                  // beside kTreeFiles
  };
  // The listed files of a case, from those of kTreeFiles that it leaves out.
  auto all_but = [](std::set<std::string> out) {
    std::vector<std::string> files;
    for (const std::string& f : kTreeFiles) {
      if (out.count(f) == 0 && kGenerated.count(f) == 0) files.push_back(f);
    }
    return files;
  };
  const Case cases[] = {
      {"no ignore file", {}, all_but({})},
      {"a negation",
       {{".gitignore", "*.log\n!keep.log\n"}},
       all_but({"debug.log", "src/deep/er/x.log"})},
      {"line ends of CR LF",
       {{".gitignore", "*.log\r\n!keep.log\r\n"}},
       all_but({"debug.log", "src/deep/er/x.log"})},
      {"a folder, which no negation below it takes back",
       {{".gitignore", "build/\n!build/keep/\n!build/keep/k.txt\n"}},
       all_but({"build/out.txt", "build/keep/k.txt"})},
      {"anchored below the top",
       {{".gitignore", "/src/deep\nsrc/main.*\n!src/main.c\n"}},
       all_but({"src/deep/er/x.log", "src/main.o"})},
      {"anchored, and nested ignore files",
       {{".gitignore", "/notes.txt\n/main.c\n*.o\n"},
        {"src/.gitignore", "gen/\n!*.o\n"}},
       all_but({"notes.txt", "src/gen/g.c"})},
      {"folders only, and a star star at the start",
       {{".gitignore", "cache/\n**/er\n"}},
       all_but({"sub/cache/c.txt", "src/deep/er/x.log"})},
      {"a star star at the end, and a folder taken back from it",
       {{".gitignore", "docs/**\n!docs/api/\n"}},
       all_but({"docs/a.md", "docs/api/b.md"})},
      {"everything inside taken back",
       {{".gitignore", "docs/**\n!docs/api/\n!docs/api/**\n"}},
       all_but({"docs/a.md"})},
      {"a star star in the middle, a class, blanks at the end",
       {{".gitignore", "src/**/*.[ol]og   \nREADME.m[a-e]\n"}},
       all_but({"src/deep/er/x.log", "README.md"})},
      {"dot names and escapes",
       {{".gitignore", ".*\n!.github/\n\\#x\n"}},
       all_but({".env"})},
      {"info/exclude under the .gitignore files",
       {{".git/info/exclude", "*.md\n*.txt\n"}, {"docs/.gitignore", "!a.md\n"}},
       all_but({".github/CONTRIBUTING.md", "README.md", "docs/api/b.md",
                "build/keep/k.txt", "build/out.txt", "notes.txt",
                "sub/cache/c.txt"})},
      {"the global excludes file",
       {{"../home/.config/git/ignore", "*.c\n"}},
       all_but({"src/gen/g.c", "src/main.c"})},
      {"the global excludes file that git's configuration names",
       {{"../home/.gitconfig",
         "[user]\n\tname = x\n[core]\n"
         "\texcludesFile = \"~/my ignore\" ; comment\n"},
        {"../home/my ignore", "*.o\ncache\n"},
        {"../home/.config/git/ignore", "*.c\n"}},
       all_but({"src/main.o", "cache", "sub/cache/c.txt"})},
  };
  std::string version;
  const bool have_git = git({"git", "--version"}, "", &version);
  for (const Case& c : cases) {
    TempDir fresh;
    dir_->~TempDir();
    new (&dir_) TempDir;
    dir_->write("dict", "the\n");
    make_folder("home");
    make_folder("tree");
    for (const std::string& f : kTreeFiles) write(f, "xyzzy\n");
    if (have_git) {
      ASSERT_TRUE(git({"git", "init", "-q"})) << c.what;
    } else {
      make_folder("tree/.git");
      make_folder("tree/.git/info");
    }
    for (const auto& [path, text] : c.ignore_files) write(path, text);
    // The ignore files hold patterns, not prose.
    const RunResult r = list({"-r", "--exclude=.gitignore"});
    EXPECT_EQ(c.listed, listed_files(r.out)) << c.what;
    EXPECT_EQ("", r.err) << c.what;
    // A folder inside the tree walked, named or as the current folder: the
    // ignore files above it apply too.
    std::vector<std::string> in_src;
    std::vector<std::string> below_src;
    for (const std::string& f : c.listed) {
      if (f.compare(0, 4, "src/") != 0) continue;
      in_src.push_back(f);
      below_src.push_back(f.substr(4));
    }
    EXPECT_EQ(in_src,
              listed_files(list({"-r", "--exclude=.gitignore", "src"}).out))
        << c.what;
    EXPECT_EQ(
        below_src,
        listed_files(list({"-r", "--exclude=.gitignore"}, "tree/src").out))
        << c.what;
    if (!have_git) continue;
    std::string all;
    for (const std::string& f : kTreeFiles) all += f + "\n";
    std::string ignored;
    ASSERT_TRUE(git({"git", "check-ignore", "--stdin"}, all, &ignored))
        << c.what;
    std::set<std::string> by_git;
    std::istringstream lines(ignored);
    for (std::string line; std::getline(lines, line);) by_git.insert(line);
    EXPECT_EQ(all_but(by_git), listed_files(r.out))
        << c.what << ": not as git check-ignore";
  }
  if (!have_git) GTEST_SKIP() << "no git to compare with: apt-get install git";
}

TEST_F(FilesTest, LeftOutByName) {
  for (const char* f :
       {".git/config", ".hg/store", ".svn/entries", "CVS/Root", "_darcs/x",
        "yarn.lock", "Cargo.lock", "poetry.lock", "pnpm-lock.yaml", "go.sum",
        "style.min.css", "app.js.map", ".spellcheckrc", ".spellcheck-words",
        ".github/workflows/ci.yml", ".hidden", "go.mod", "app.js"}) {
    write(f, "xyzzy\n");
  }
  // Empty settings, and a list that accepts nothing listed.
  write(".spellcheckrc", "# none\n");
  write(".spellcheck-words", "plugh\n");
  const RunResult r = list({"-r", "--no-ignore"});
  EXPECT_EQ(
      ".github/workflows/ci.yml:1:1: xyzzy\n"
      ".hidden:1:1: xyzzy\n"
      "app.js:1:1: xyzzy\n"
      "go.mod:1:1: xyzzy\n",
      r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
}

TEST_F(FilesTest, ExcludesIncludesAndNamedFiles) {
  for (const char* f : {"a.md", "b.txt", "c.log", "vendor/v.md",
                        "docs/vendor/w.md", "docs/d.txt", "gen.min.js"}) {
    write(f, "xyzzy\n");
  }
  write(".gitignore", "*.log\n");
  ASSERT_EQ(0, mkdir(dir_->file("tree/.git").c_str(), 0755));
  struct Case {
    std::vector<std::string> args;
    std::string listed;  // the files, one a line
  };
  const Case cases[] = {
      {{"-r"}, ".gitignore a.md b.txt docs/d.txt docs/vendor/w.md vendor/v.md"},
      {{"-r", "--no-ignore"},
       ".gitignore a.md b.txt c.log docs/d.txt docs/vendor/w.md vendor/v.md"},
      {{"-r", "--exclude=*.txt", "--exclude=.*"},
       "a.md docs/vendor/w.md vendor/v.md"},
      {{"-r", "--include=*.md"}, "a.md docs/vendor/w.md vendor/v.md"},
      {{"-r", "--include=*.md", "--exclude-dir=vendor"}, "a.md"},
      {{"-r", "--exclude-dir=docs/vendor", "--include=*.md"},
       "a.md vendor/v.md"},
      // Of --include and --exclude the last that matches decides; none
      // matching, the file is read unless the first is an --include.
      {{"-r", "--exclude=*.md", "--include=a.*"},
       ".gitignore a.md b.txt docs/d.txt"},
      {{"-r", "--include=a.*", "--exclude=*.md"}, ""},
      {{"-r", "--include=d.txt", "docs"}, "docs/d.txt"},
      // A file named is read whatever would leave it out of a walk.
      {{"-r", "--exclude=*", "c.log", "gen.min.js", "a.md"},
       "c.log gen.min.js a.md"},
      {{"c.log"}, "c.log"},
      // So is a folder named, walked whatever its name.
      {{"-r", "--exclude-dir=vendor", "vendor"}, "vendor/v.md"},
  };
  for (const Case& c : cases) {
    const RunResult r = list(c.args);
    std::string files;
    for (const std::string& f : listed_files(r.out)) {
      files += (files.empty() ? "" : " ") + f;
    }
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    EXPECT_EQ(c.listed, files) << line;
    EXPECT_EQ("", r.err) << line;
  }
}

TEST_F(FilesTest, FolderWordsAtTwoLevels) {
  // plugh is accepted at the top, xyzzy in sub/ and below; ./outer holds
  // a list above a work tree, which applies to nothing in it.
  const std::string text = "plugh xyzzy\n";
  write(".spellcheck-words", "# the project's words\nplugh\n");
  write("sub/.spellcheck-words", "xyzzy\ntwo words\n");
  write("top.txt", text);
  write("sub/s.txt", text);
  write("sub/deeper/d.txt", text);
  write("other/o.txt", text);
  write("repo/.spellcheck-words", "");
  write("repo/r.txt", text);
  ASSERT_EQ(0, mkdir(dir_->file("tree/repo/.git").c_str(), 0755));
  const std::string bad_line =
      "spellcheck-list: sub/.spellcheck-words:2: not a word: two words\n";
  struct Case {
    std::vector<std::string> args;
    std::string cwd;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"-r"},
       "tree",
       "other/o.txt:1:7: xyzzy\n"
       "repo/r.txt:1:1: plugh\n"
       "repo/r.txt:1:7: xyzzy\n"
       "top.txt:1:7: xyzzy\n",
       bad_line},
      {{"sub/deeper/d.txt", "top.txt", "sub/s.txt", "repo/r.txt"},
       "tree",
       "top.txt:1:7: xyzzy\n"
       "repo/r.txt:1:1: plugh\n"
       "repo/r.txt:1:7: xyzzy\n",
       bad_line},
      // Outside a work tree, up to the current folder.
      {{"-r", "."},
       "tree/sub",
       "./deeper/d.txt:1:1: plugh\n./s.txt:1:1: plugh\n",
       "spellcheck-list: .spellcheck-words:2: not a word: two words\n"},
      {{"--no-config", "sub/s.txt"},
       "tree",
       "sub/s.txt:1:1: plugh\nsub/s.txt:1:7: xyzzy\n",
       ""},
      {{"--strict", "sub/s.txt"},
       "tree",
       "sub/s.txt:1:1: plugh\nsub/s.txt:1:7: xyzzy\n",
       ""},
  };
  for (const Case& c : cases) {
    const RunResult r = list(c.args, c.cwd);
    EXPECT_EQ(c.out, r.out) << c.args[0];
    EXPECT_EQ(c.err, r.err) << c.args[0];
  }
}

TEST_F(FilesTest, SettingsFile) {
  ASSERT_EQ(0, mkdir(dir_->file("tree/.git").c_str(), 0755));
  write("words.txt", "plugh\n");
  write("a.txt", "plugh xyzzy\n");
  write("vendor/v.txt", "xyzzy\n");
  write("docs/d.txt", "plugh\n");
  const std::string top = dir_->file("tree");
  struct Case {
    std::string settings;
    std::vector<std::string> args;
    std::string cwd;
    std::string out;
    std::string err;
    int status;
  };
  const Case cases[] = {
      // Read from the top of the work tree, its files found from there.
      {"# project settings\n\n  --exclude-dir=vendor  \r\n"
       "--accept=words.txt\n",
       {"-r", ".."},
       "tree/docs",
       "../a.txt:1:7: xyzzy\n",
       "",
       1},
      // The command line comes after the settings.
      {"--words\n", {"a.txt", "--accept=words.txt"}, "tree", "xyzzy\n", "", 1},
      {"--exclude-dir=vendor\n--frobnicate\n",
       {"a.txt"},
       "tree/docs",
       "",
       "spellcheck-list: " + top +
           "/.spellcheckrc:2: unrecognized option '--frobnicate'\n",
       2},
      {"--suggest=99\n",
       {"a.txt"},
       "tree",
       "",
       "spellcheck-list: " + top +
           "/.spellcheckrc:1: --suggest takes a count from 1 to 20, "
           "not '99'\n",
       2},
      {"-w\n",
       {"a.txt"},
       "tree",
       "",
       "spellcheck-list: " + top + "/.spellcheckrc:1: not a long option: -w\n",
       2},
      {"a.txt\n",
       {"a.txt"},
       "tree",
       "",
       "spellcheck-list: " + top +
           "/.spellcheckrc:1: not a long option: a.txt\n",
       2},
      {"--help\n",
       {"a.txt"},
       "tree",
       "",
       "spellcheck-list: " + top + "/.spellcheckrc:1: not a setting: --help\n",
       2},
      // Every run of an editor would wait on a terminal.
      {"--interactive\n",
       {"a.txt"},
       "tree",
       "",
       "spellcheck-list: " + top +
           "/.spellcheckrc:1: not a setting: --interactive\n",
       2},
      {"--mode=prose:*.txt\n",
       {"a.txt"},
       "tree",
       "",
       "spellcheck-list: " + top +
           "/.spellcheckrc:1: --mode takes text, markdown, tex, html, roff or "
           "code, alone or as MODE:GLOB, not 'prose:*.txt'\n",
       2},
      // Neither with --no-config nor with --strict.
      {"--frobnicate\n",
       {"--no-config", "a.txt"},
       "tree",
       "a.txt:1:1: plugh\na.txt:1:7: xyzzy\n",
       "",
       1},
      {"--frobnicate\n",
       {"--strict", "a.txt"},
       "tree",
       "a.txt:1:1: plugh\na.txt:1:7: xyzzy\n",
       "",
       1},
  };
  for (const Case& c : cases) {
    write(".spellcheckrc", c.settings);
    const RunResult r = list(c.args, c.cwd);
    EXPECT_EQ(c.out, r.out) << c.settings;
    EXPECT_EQ(c.err, r.err) << c.settings;
    EXPECT_EQ(c.status, r.status) << c.settings;
  }
  // Outside a work tree, the current folder's, told by its name.
  ASSERT_EQ(0, rmdir(dir_->file("tree/.git").c_str()));
  write(".spellcheckrc", "\n--frobnicate\n");
  const RunResult r = list({"a.txt"});
  EXPECT_EQ(
      "spellcheck-list: .spellcheckrc:2: unrecognized option "
      "'--frobnicate'\n",
      r.err);
  EXPECT_EQ(2, r.status);
}

TEST_F(FilesTest, SettingFilesThatAreNoFilesDoNotStallTheRun) {
  ASSERT_EQ(0, mkdir(dir_->file("tree/.git").c_str(), 0755));
  write("a.txt", "xyzzy\n");
  write("sub/b.txt", "xyzzy\n");
  // A FIFO that no one writes, and links to a device without end: read,
  // each would stall the run or fill its memory.
  ASSERT_EQ(0, mkfifo(dir_->file("tree/.gitignore").c_str(), 0644));
  ASSERT_EQ(0, mkfifo(dir_->file("tree/.spellcheck-words").c_str(), 0644));
  ASSERT_EQ(0, symlink("/dev/zero", dir_->file("tree/sub/.gitignore").c_str()));
  ASSERT_EQ(0, symlink("/dev/zero",
                       dir_->file("tree/.git/info").c_str()));  // a file
  const RunResult r = list({"-r"});
  EXPECT_EQ("a.txt:1:1: xyzzy\nsub/b.txt:1:1: xyzzy\n", r.out);
  EXPECT_EQ("spellcheck-list: .spellcheck-words: Invalid argument\n", r.err);
  EXPECT_EQ(2, r.status);
  // The file of settings as a FIFO is told and ends the run.
  ASSERT_EQ(0, mkfifo(dir_->file("tree/.spellcheckrc").c_str(), 0644));
  const RunResult fifo = list({"a.txt"});
  EXPECT_EQ("", fifo.out);
  EXPECT_EQ("spellcheck-list: " + dir_->file("tree") +
                "/.spellcheckrc: Invalid argument\n",
            fifo.err);
  EXPECT_EQ(2, fifo.status);
}

}  // namespace
