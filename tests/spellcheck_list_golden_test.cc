// Runs the built spellcheck-list in a fresh directory, where it finds
// `dict`, and compares standard output, standard error, the exit status
// and the index file left behind, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using namespace std::string_literals;
using testing_support::numbered_words;
using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

const std::string kList = SPELLCHECK_LIST_PATH;
const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kFixtures = std::string(FIXTURE_DIR) + "/spellcheck-list";
// Where spellcheck-list looks for its dictionary last, and the copy of that
// dictionary in the build tree.
const std::string kDefaultDict = SPELLTOOLS_DEFAULT_DICT;
const std::string kBuiltDict = BUILT_DEFAULT_DICT;

// What the fixture letter.txt holds unknown, in text order.
constexpr char kLetterList[] =
    "letter.txt:2:1: Teh\n"
    "letter.txt:2:16: teh\n"
    "letter.txt:2:20: mat\n"
    "letter.txt:2:33: dgo\n"
    "letter.txt:4:11: teh\n"
    "letter.txt:4:15: last\n";

class ListGoldenTest : public ::testing::Test {
 protected:
  ListGoldenTest() {
    dir_.write("dict", read_file(kFixtures + "/dict"));
    dir_.write("letter.txt", read_file(kFixtures + "/letter.txt"));
  }
  // Runs spellcheck-list in the directory, which is also its home, with
  // SPELLCHECK_DICT unset and the environment changes `environment`.
  RunResult run(const std::vector<std::string>& args,
                const std::string& input = "",
                const std::vector<std::string>& environment = {}) {
    return run_program(kList, args, in_dir(input, environment));
  }
  RunOptions in_dir(const std::string& input = "",
                    const std::vector<std::string>& environment = {}) {
    RunOptions options;
    options.cwd = dir_.path();
    options.input = input;
    options.environment = {"HOME=" + dir_.path(), "SPELLCHECK_DICT",
                           "XDG_CACHE_HOME"};
    options.environment.insert(options.environment.end(), environment.begin(),
                               environment.end());
    return options;
  }

  // The index that spellcheck-list keeps of the dictionary `dict` in the
  // cache folder `cache`, named after the dictionary's device and inode.
  static std::string cached_index(const std::string& dict,
                                  const std::string& cache) {
    struct stat st;
    if (stat(dict.c_str(), &st) != 0) return "";
    return cache + "/spelltools/" + std::to_string(st.st_dev) + "-" +
           std::to_string(st.st_ino) + ".dictdx";
  }
  std::string cache() const { return dir_.file(".cache"); }

  TempDir dir_;
};

// The names in the folder `path`, sorted.
std::vector<std::string> names_in(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// --- Formats, options and standard input --------------------------------

TEST_F(ListGoldenTest, FormatsAndOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {{"letter.txt"}, "", kLetterList, 1},
      {{"-w", "letter.txt"}, "", "Teh\nteh\nmat\ndgo\nteh\nlast\n", 1},
      {{"--words", "letter.txt"}, "", "Teh\nteh\nmat\ndgo\nteh\nlast\n", 1},
      {{"-u", "letter.txt"},
       "",
       "letter.txt:2:1: Teh\nletter.txt:2:20: mat\nletter.txt:2:33: dgo\n"
       "letter.txt:4:15: last\n",
       1},
      {{"letter.txt", "--unique", "-w"}, "", "Teh\nmat\ndgo\nlast\n", 1},
      {{"-uw", "letter.txt"}, "", "Teh\nmat\ndgo\nlast\n", 1},
      // Standard input, with no file or for "-", named as grep names it.
      {{},
       "helo the wrld\n",
       "(standard input):1:1: helo\n"
       "(standard input):1:10: wrld\n",
       1},
      {{"-"}, "the cat\nteh\n", "(standard input):2:1: teh\n", 1},
      {{"-w", "--", "-"}, "helo", "helo\n", 1},
      // Nothing unknown: nothing written, status 0.
      {{}, "The cat sat on the dog.\n", "", 0},
      {{"-wu"}, "", "", 0},
      // "--" ends the options: "-w" is then a file name.
      {{"--", "-w"}, "", "", 2},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    const RunResult r = run(c.args, c.input);
    EXPECT_EQ(c.out, r.out) << line;
    EXPECT_EQ(c.status, r.status) << line;
    if (c.status != 2) {
      EXPECT_EQ("", r.err) << line;
    }
  }
}

TEST_F(ListGoldenTest, DefaultSkipsAndStrict) {
  // The fixture dict knows "the", "cat", "dog" and a few more; every other
  // word is unknown.
  struct Case {
    std::string text;
    std::string listed;  // by default
    std::string strict;  // with --strict
  };
  const Case cases[] = {
      {"the 2022 cat 3rd x86 10K dog\n", "", "2022\n3rd\nx86\n10K\n"},
      {"the https://example.org/teh?x=1. cat\n", "",
       "https\nexample\norg\nteh\nx\n1\n"},
      {"(www.teh.org), the\n", "", "www\nteh\norg\n"},
      {"<jdoe@example.com> the\n", "", "jdoe\nexample\ncom\n"},
      {"the caf\xc3\xa9 na\xc3\xafve G\xc3\xb6ttsche\n", "",
       "caf\nna\nve\nG\nttsche\n"},
      // A typo beside a curly quote, the hyphen U+2010 or a no-break
      // space is still listed, at its column (a character is one).
      {"\xe2\x80\x9cwrold\xe2\x80\x9d the\n", "1:2: wrold\n", "1:2: wrold\n"},
      {"the teh\xe2\x80\x90\nnext cat\xc2\xa0"
       "dgo\n",
       "1:5: teh\n2:1: next\n2:10: dgo\n", "1:5: teh\n2:1: next\n2:10: dgo\n"},
  };
  for (const Case& c : cases) {
    for (const bool strict : {false, true}) {
      std::vector<std::string> args = {"-w"};
      const std::string& expected = strict ? c.strict : c.listed;
      const bool with_places = expected.find(": ") != std::string::npos;
      if (with_places) args.clear();
      if (strict) args.push_back("--strict");
      const RunResult r = run(args, c.text);
      std::string out = r.out;
      if (with_places) {
        // Without the file name, for short cases.
        std::string trimmed;
        for (std::size_t at = 0; at < out.size();) {
          const std::size_t end = out.find('\n', at) + 1;
          trimmed += out.substr(at + sizeof "(standard input):" - 1,
                                end - at - (sizeof "(standard input):" - 1));
          at = end;
        }
        out = trimmed;
      }
      EXPECT_EQ(expected, out) << c.text << (strict ? " --strict" : "");
      EXPECT_EQ("", r.err);
      EXPECT_EQ(expected.empty() ? 0 : 1, r.status) << c.text;
    }
  }
}

TEST_F(ListGoldenTest, ColumnsAsTheGnuStandardsCountThem) {
  // From 1; a tab to the next multiple of 8 plus 1; a UTF-8 character one
  // column, an East Asian wide one two; a byte of no valid sequence one;
  // --column-unit=byte counts bytes. Each case: the text before `teh`,
  // and its column both ways.
  struct Case {
    std::string before;
    int column;
    int byte_column;
  };
  const Case cases[] = {
      {"", 1, 1},
      {"\t", 9, 2},
      {"ab\t", 9, 4},
      {"abcdefgh\t", 17, 10},
      {"abcdefg\t", 9, 9},
      {"\t\t", 17, 3},
      {"caf\xc3\xa9 ", 6, 7},
      {"\xe2\x80\x9c", 2, 4},               // a curly quote
      {"\xe4\xb8\xad\xe6\x96\x87 ", 6, 8},  // two CJK characters
      {"\xef\xbc\xa1 ", 4, 5},              // a fullwidth A
      {"\xf0\x9f\x98\x80 ", 4, 6},          // an emoji
      {"\xff\xfe ", 4, 4},                  // invalid bytes
      {"\xe4\xb8 ", 4, 4},                  // a sequence cut short
      {"\xc0\xaf ", 4, 4},                  // an overlong form
      {"\xed\xa0\x80 ", 5, 5},              // a surrogate
      {"\xe4\xb8\xad\t", 9, 5},             // a tab after a wide one
      {std::string(10000, 'x') + " \t", 10009, 10003},
  };
  // The words before `teh` are known.
  dir_.write("dict", "ab\nabcdefg\nabcdefgh\ncaf\n");
  for (const Case& c : cases) {
    for (const bool bytes : {false, true}) {
      for (const bool strict : {false, true}) {
        std::vector<std::string> args = {"--dict=dict"};
        if (bytes) args.push_back("--column-unit=byte");
        if (strict) args.push_back("--strict");
        // A second line, so that the count starts again on it.
        const RunResult r = run(args, c.before + "teh\n" + c.before + "teh\n");
        const int column = bytes ? c.byte_column : c.column;
        std::string expected;
        for (int line = 1; line <= 2; ++line) {
          // The run of x is a word too long to be known.
          if (c.before.size() > 1000) {
            expected += "(standard input):" + std::to_string(line) +
                        ":1: " + std::string(10000, 'x') + "\n";
          }
          expected += "(standard input):" + std::to_string(line) + ":" +
                      std::to_string(column) + ": teh\n";
        }
        EXPECT_EQ(expected, r.out)
            << c.before.substr(0, 20) << (bytes ? " bytes" : "")
            << (strict ? " strict" : "");
      }
    }
  }
}

TEST_F(ListGoldenTest, WordsWholeAtAnyLineLength) {
  // A word at the 99-byte cut of spellcheck is one word here; runs of 30
  // or more letters are unknown whole; NUL and CR separate words.
  const std::string long_line =
      std::string(97, ' ') + "sat the " + std::string(30, 'x') + "\n";
  const std::string text =
      long_line + "the\0teh\rcat\n"s + std::string(200000, 'y') + " dog\n";
  dir_.write("text", text);
  const RunResult r = run({"text"});
  EXPECT_EQ("text:1:106: " + std::string(30, 'x') +
                "\n"
                "text:2:5: teh\n"
                "text:3:1: " +
                std::string(200000, 'y') + "\n",
            r.out);
  EXPECT_EQ(1, r.status);
  // A word of 29 letters is looked up like any other.
  dir_.write("dict", std::string(29, 'z') + "\n");
  unlink(dir_.file("dictdx").c_str());
  EXPECT_EQ("", run({}, std::string(29, 'Z') + "\n").out);
}

TEST_F(ListGoldenTest, HelpAndVersion) {
  RunResult r = run({"--version"});
  EXPECT_EQ(
      std::string("spellcheck-list (spelltools) ") + PROJECT_VERSION + "\n",
      r.out);
  EXPECT_EQ(0, r.status);
  for (const char* option : {"--help", "-h", "-wh"}) {
    r = run({option, "no-such-file"});
    EXPECT_EQ(0u, r.out.find("Usage: spellcheck-list [OPTION]... [FILE]...\n"))
        << option;
    EXPECT_NE(std::string::npos, r.out.find("--dict=FILE")) << option;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.status);
  }
  // Neither looks at the dictionary.
  EXPECT_FALSE(dir_.exists("dictdx"));
}

TEST_F(ListGoldenTest, BadOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"-x"}, "spellcheck-list: invalid option -- 'x'\n"},
      {{"letter.txt", "-wq"}, "spellcheck-list: invalid option -- 'q'\n"},
      {{"--word"}, "spellcheck-list: unrecognized option '--word'\n"},
      {{"--dictionary=dict"},
       "spellcheck-list: unrecognized option '--dictionary=dict'\n"},
      {{"--dict"}, "spellcheck-list: option '--dict' requires an argument\n"},
      {{"--unique=yes"},
       "spellcheck-list: option '--unique' doesn't allow an argument\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(c.err + "Try 'spellcheck-list --help' for more information.\n",
              r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(2, r.status);
  }
  EXPECT_FALSE(dir_.exists("dictdx"));
}

// --- Files that cannot be read, write errors ------------------------------

TEST_F(ListGoldenTest, UnopenableFilesAreToldAndSkipped) {
  dir_.write("last.txt", "helo\n");
  mkdir(dir_.file("folder").c_str(), 0755);
  const RunResult r =
      run({"letter.txt", "missing.txt", "folder", "-", "last.txt"}, "wrld\n");
  EXPECT_EQ(std::string(kLetterList) +
                "(standard input):1:1: wrld\n"
                "last.txt:1:1: helo\n",
            r.out);
  EXPECT_EQ(
      "spellcheck-list: missing.txt: No such file or directory\n"
      "spellcheck-list: folder: Is a directory\n",
      r.err);
  EXPECT_EQ(2, r.status);
  // Also when the other files are clean.
  dir_.write("clean.txt", "the cat\n");
  EXPECT_EQ(2, run({"clean.txt", "missing.txt"}).status);
}

TEST_F(ListGoldenTest, ClosedStandardInputIsAFileThatCannotBeRead) {
  dir_.write("last.txt", "helo\n");
  RunOptions options = in_dir();
  options.close_stdin = true;
  const RunResult r = run_program(kList, {"-", "last.txt"}, options);
  EXPECT_EQ("last.txt:1:1: helo\n", r.out);
  EXPECT_EQ("spellcheck-list: (standard input): Bad file descriptor\n", r.err);
  EXPECT_EQ(2, r.status);
}

TEST_F(ListGoldenTest, ClosedStandardOutputIsAWriteError) {
  // Neither the index nor any other file takes the place of the closed
  // standard output.
  RunOptions options = in_dir();
  options.close_stdout = true;
  const RunResult r = run_program(kList, {"letter.txt"}, options);
  EXPECT_EQ("spellcheck-list: write error: Bad file descriptor\n", r.err);
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(read_file(kFixtures + "/dict"), dir_.read("dict"));
  const std::string index = read_file(cached_index(dir_.file("dict"), cache()));
  EXPECT_EQ(0u, index.find("a 0\n")) << index;
  EXPECT_EQ(std::string::npos, index.find("letter.txt")) << index;
}

TEST_F(ListGoldenTest, WriteErrorIsToldWithStatusTwo) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "helo wrld\n";
  dir_.write("text", text);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"text"}, {"--version"}, {"--help"}}) {
    RunOptions options = in_dir();
    options.stdout_path = "/dev/full";
    const RunResult r = run_program(kList, args, options);
    EXPECT_EQ("spellcheck-list: write error: No space left on device\n", r.err)
        << args[0];
    EXPECT_EQ(2, r.status) << args[0];
  }
}

// --- Memory ----------------------------------------------------------------

TEST_F(ListGoldenTest, LinesAndWordsLargerThanTheMemoryLimit) {
  if (testing_support::under_address_sanitizer()) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the "
                    "limit";
  }
  // With 16 MiB of address space, a line of 40 MB is read through, and
  // with --strict a word of 30 MB is written whole as it streams by; only
  // --unique, which must hold the word to compare it, runs short, says so
  // and goes on. By default, the word must be held to be judged (a digit
  // at its end would make it no word): it is judged in parts, and told.
  std::string line;
  for (int i = 0; i < 10000000; ++i) line += "the ";
  dir_.write("line.txt", line + "helo\n");
  dir_.write("word.txt", std::string(30000000, 'y') + " helo\n");
  const auto limited = [this](const std::vector<std::string>& args) {
    RunOptions options = in_dir();
    options.address_space_limit = 16 << 20;
    return run_program(kList, args, options);
  };
  RunResult r = limited({"line.txt"});
  EXPECT_EQ("line.txt:1:40000001: helo\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
  r = limited({"--strict", "line.txt"});
  EXPECT_EQ("line.txt:1:40000001: helo\n", r.out);
  EXPECT_EQ(1, r.status);
  r = limited({"--strict", "word.txt"});
  EXPECT_EQ("word.txt:1:1: " + std::string(30000000, 'y') +
                "\nword.txt:1:30000002: helo\n",
            r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
  r = limited({"--strict", "-u", "word.txt", "word.txt"});
  EXPECT_EQ("word.txt:1:1: " + std::string(30000000, 'y') +
                "\nword.txt:1:30000002: helo\n"
                "word.txt:1:1: " +
                std::string(30000000, 'y') + "\n",
            r.out);
  EXPECT_EQ(
      "spellcheck-list: memory exhausted: --unique may have listed a word "
      "more than once\n",
      r.err);
  EXPECT_EQ(2, r.status);
  r = limited({"word.txt"});
  EXPECT_EQ(0u, r.out.find("word.txt:1:1: yyyy")) << r.out.substr(0, 100);
  EXPECT_NE(std::string::npos, r.out.find("\nword.txt:1:30000002: helo\n"));
  EXPECT_EQ(
      "spellcheck-list: memory exhausted: a run of text without white space "
      "was checked in parts\n",
      r.err);
  EXPECT_EQ(2, r.status);
}

// --- The dictionary and its index ----------------------------------------

TEST_F(ListGoldenTest, TheOwnIndexGoesToTheCacheFolder) {
  // A first run writes the index into the cache folder, named after the
  // dictionary's device and inode, byte for byte as spellcheck writes
  // dictdx for this small dictionary; nothing is written beside the
  // dictionary.
  RunResult r = run({"letter.txt"});
  EXPECT_EQ(kLetterList, r.out);
  EXPECT_EQ("", r.err);
  const std::string cached = cached_index(dir_.file("dict"), cache());
  const std::string index = read_file(cached);
  EXPECT_FALSE(dir_.exists("dictdx"));
  TempDir other;
  other.write("dict", read_file(kFixtures + "/dict"));
  RunOptions options;
  options.cwd = other.path();
  run_program(kSpellcheck, {}, options);
  EXPECT_EQ(other.read("dictdx"), index);
  EXPECT_EQ(std::vector<std::string>{cached.substr(cached.rfind('/') + 1)},
            names_in(cache() + "/spelltools"));
  // A later run reads it as it stands: a sparser index that still names
  // its words is kept.
  write_file(cached, "a 0\n");
  r = run({"letter.txt"});
  EXPECT_EQ(kLetterList, r.out);
  EXPECT_EQ("a 0\n", read_file(cached));
  // One that no longer matches is built anew, silently.
  write_file(cached, "zebra 0\n");
  r = run({"letter.txt"});
  EXPECT_EQ(kLetterList, r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(index, read_file(cached));
}

TEST_F(ListGoldenTest, TheCacheFolder) {
  // Where the index goes: $XDG_CACHE_HOME/spelltools when it is absolute,
  // else ~/.cache/spelltools; where no folder can be had, nowhere, and
  // the run says nothing of it.
  mkdir(dir_.file("xdg").c_str(), 0700);
  dir_.write("plain-file", "");
  struct Case {
    std::string name;
    std::vector<std::string> environment;
    std::string folder;  // "" for none
  };
  const Case cases[] = {
      {"XDG_CACHE_HOME",
       {"XDG_CACHE_HOME=" + dir_.file("xdg")},
       dir_.file("xdg")},
      {"a relative XDG_CACHE_HOME is ignored", {"XDG_CACHE_HOME=xdg"}, cache()},
      {"a cache folder that cannot be made",
       {"XDG_CACHE_HOME=" + dir_.file("plain-file")},
       ""},
      {"no home", {"HOME"}, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(cache());
    std::filesystem::remove_all(dir_.file("xdg/spelltools"));
    const RunResult r = run({"letter.txt"}, "", c.environment);
    EXPECT_EQ(kLetterList, r.out) << c.name;
    EXPECT_EQ("", r.err) << c.name;
    EXPECT_EQ(1, r.status) << c.name;
    EXPECT_FALSE(dir_.exists("dictdx")) << c.name;
    if (c.folder.empty()) {
      EXPECT_FALSE(std::filesystem::exists(cache() + "/spelltools")) << c.name;
    } else {
      EXPECT_NE("", read_file(cached_index(dir_.file("dict"), c.folder)))
          << c.name;
    }
  }
}

TEST_F(ListGoldenTest, TheSurveyOfALargeDictionaryIsKeptWhileItIsTheSame) {
  // What a read of the whole dictionary finds (its order, the spellings
  // with capitals) is kept beside the cached index for a dictionary of
  // 20,000 words or more, used while the file's size and times are the
  // same, and made anew when they change.
  const std::string words = "Polish\npolish\n" + numbered_words(30000);
  dir_.write("dict", words);
  const auto listed = [&] {
    return run({"-w"}, "polish Polish POLISH POlish\n").out;
  };
  EXPECT_EQ("POlish\n", listed());
  const std::string index = cached_index(dir_.file("dict"), cache());
  const std::string survey =
      index.substr(0, index.size() - std::string(".dictdx").size()) + ".survey";
  const std::string kept = read_file(survey);
  ASSERT_EQ(0u, kept.find("spelltools-survey 1 ")) << kept;
  const std::size_t form = kept.find("\n1 Polish\n.\n");
  ASSERT_NE(std::string::npos, form) << kept;
  // It is what the next run goes by: a survey that says the dictionary
  // holds Polish alone lists polish.
  const std::string capital_only = kept.substr(0, form) + "\n0 Polish\n.\n";
  write_file(survey, capital_only);
  EXPECT_EQ("polish\nPOlish\n", listed());
  // A survey cut short is none: the dictionary is read again.
  write_file(survey, capital_only.substr(0, capital_only.size() - 2));
  EXPECT_EQ("POlish\n", listed());
  EXPECT_EQ(kept, read_file(survey));
  // The dictionary written again (its times with it): surveyed anew.
  write_file(survey, capital_only);
  dir_.write("dict", words);
  EXPECT_EQ("POlish\n", listed());
}

TEST_F(ListGoldenTest, TwoDictionariesOfOneNameHaveAnIndexEach) {
  TempDir first;
  TempDir second;
  first.write("dict", "apple\nbanana\ncherry\n");
  second.write("dict", "apple\nbanana\nfig\n");
  for (int round = 0; round < 2; ++round) {
    for (const TempDir* d : {&first, &second}) {
      RunOptions options = in_dir("cherry fig\n");
      options.cwd = d->path();
      const RunResult r = run_program(kList, {"-w"}, options);
      EXPECT_EQ(d == &first ? "fig\n" : "cherry\n", r.out) << round;
      EXPECT_EQ("", r.err);
    }
  }
  EXPECT_EQ(2u, names_in(cache() + "/spelltools").size());
}

TEST_F(ListGoldenTest, TheIndexBesideTheDictionaryIsReadNeverWritten) {
  // An index beside the dictionary that names its words is used as it
  // stands, and no other is made; one that does not match is left as it
  // is, whoever may write it, and the cache serves.
  struct Case {
    std::string name;
    std::string dictdx;
    bool used;
  };
  const Case cases[] = {
      {"matching, sparser than spellcheck's", "a 0\n", true},
      {"another dictionary's", "zebra 0\nzoo 4\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(cache());
    dir_.write("dictdx", c.dictdx);
    const RunResult r = run({"letter.txt"});
    EXPECT_EQ(kLetterList, r.out) << c.name;
    EXPECT_EQ("", r.err) << c.name;
    EXPECT_EQ(c.dictdx, dir_.read("dictdx")) << c.name;
    EXPECT_EQ(!c.used,
              std::filesystem::exists(cached_index(dir_.file("dict"), cache())))
        << c.name;
  }
}

TEST_F(ListGoldenTest, DotDictIsTakenOnlyWhenARegularFile) {
  // ./dict is the dictionary when it is a regular file or a link to one;
  // a folder, a link that leads nowhere or a device of that name is passed
  // over for SPELLCHECK_DICT.
  dir_.write("other", "helo\n");
  const std::string dict = dir_.read("dict");
  struct Case {
    std::string name;
    std::string setup;  // shell commands run in the folder
    std::string out;
  };
  const std::string from_dict = "(standard input):1:1: helo\n";
  const std::string from_other = "(standard input):1:6: the\n";
  const Case cases[] = {
      {"a file", "", from_dict},
      {"a link to a file", "mv dict real && ln -s real dict", from_dict},
      {"a folder", "rm dict && mkdir dict", from_other},
      {"a link that leads nowhere", "rm dict && ln -s nowhere dict",
       from_other},
      {"a device", "rm dict && ln -s /dev/null dict", from_other},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_.file("dict"));
    std::filesystem::remove_all(dir_.file("real"));
    dir_.write("dict", dict);
    RunOptions setup;
    setup.cwd = dir_.path();
    testing_support::run_program("/bin/sh", {"-c", c.setup}, setup);
    const RunResult r =
        run({"-"}, "helo the\n", {"SPELLCHECK_DICT=" + dir_.file("other")});
    EXPECT_EQ(c.out, r.out) << c.name;
    EXPECT_EQ("", r.err) << c.name;
    EXPECT_EQ(1, r.status) << c.name;
  }
}

TEST_F(ListGoldenTest, DictOptionNamesTheDictionary) {
  mkdir(dir_.file("words").c_str(), 0755);
  dir_.write("words/english", "helo\nwrld\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--dict=words/english", "-"},
        {"--dict", "words/english"}}) {
    const RunResult r = run(args, "helo the wrld\n");
    EXPECT_EQ("(standard input):1:6: the\n", r.out) << args[0];
    EXPECT_EQ("", r.err);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("helo 0\n",
              read_file(cached_index(dir_.file("words/english"), cache())));
  }
  // Nothing is written beside it, and dict was not looked at.
  EXPECT_EQ(std::vector<std::string>{"english"}, names_in(dir_.file("words")));
  EXPECT_FALSE(dir_.exists("dictdx"));
}

TEST_F(ListGoldenTest, DictionaryThatCannotBeOpened) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  mkdir(dir_.file("folder").c_str(), 0755);
  const Case cases[] = {
      {{"--dict=nowhere", "letter.txt"},
       "spellcheck-list: nowhere: No such file or directory\n"},
      {{"--dict=folder"}, "spellcheck-list: folder: Is a directory\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(2, r.status);
  }
  // The file that SPELLCHECK_DICT names, without ./dict, is the one meant
  // even when it cannot be read.
  unlink(dir_.file("dict").c_str());
  RunResult r = run({"letter.txt"}, "", {"SPELLCHECK_DICT=nowhere"});
  EXPECT_EQ("spellcheck-list: nowhere: No such file or directory\n", r.err);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(2, r.status);
}

TEST_F(ListGoldenTest, DictionarySearchOrder) {
  // Each place holds other words: the text's unknown words tell which
  // dictionary was read.
  mkdir(dir_.file("words").c_str(), 0755);
  dir_.write("words/given", "alpha\n");
  dir_.write("words/named", "beta\n");
  const std::string text = "alpha beta the\n";
  struct Case {
    std::string dict;  // what ./dict is: "file", "link to nothing", "none"
    std::vector<std::string> args;
    std::vector<std::string> environment;
    std::string out;
  };
  const std::string named = "SPELLCHECK_DICT=" + dir_.file("words/named");
  const Case cases[] = {
      {"file", {"--dict=words/given"}, {named}, "beta\nthe\n"},
      {"file", {}, {named}, "alpha\nbeta\n"},
      {"none", {"--dict=words/given"}, {named}, "beta\nthe\n"},
      {"none", {}, {named}, "alpha\nthe\n"},
      {"link to nothing", {}, {named}, "alpha\nthe\n"},
      // The installed default's copy in the build tree, by the variable.
      {"none", {}, {"SPELLCHECK_DICT=" + kBuiltDict}, ""},
  };
  for (const Case& c : cases) {
    unlink(dir_.file("dict").c_str());
    if (c.dict == "file") dir_.write("dict", read_file(kFixtures + "/dict"));
    if (c.dict == "link to nothing") {
      ASSERT_EQ(0, symlink("nowhere", dir_.file("dict").c_str()));
    }
    std::vector<std::string> args = c.args;
    args.push_back("-w");
    const RunResult r = run(args, text, c.environment);
    EXPECT_EQ(c.out, r.out) << c.dict << " " << c.environment[0];
    EXPECT_EQ("", r.err) << c.dict << " " << c.environment[0];
    EXPECT_EQ(c.out.empty() ? 0 : 1, r.status) << c.dict;
  }
  // Without ./dict and with SPELLCHECK_DICT unset or empty: the installed
  // default, named in the help.
  unlink(dir_.file("dict").c_str());
  for (const std::vector<std::string>& environment :
       {std::vector<std::string>{}, {"SPELLCHECK_DICT="}}) {
    const RunResult r = run({"-w"}, "the mispelt\n", environment);
    if (access(kDefaultDict.c_str(), R_OK) == 0) {
      EXPECT_EQ("mispelt\n", r.out);
      EXPECT_EQ(1, r.status);
    } else {
      EXPECT_EQ(
          "spellcheck-list: " + kDefaultDict + ": No such file or directory\n",
          r.err);
      EXPECT_EQ(2, r.status);
    }
  }
  EXPECT_NE(std::string::npos,
            run({"--help"}).out.find("default, " + kDefaultDict + ".\n"));
}

TEST_F(ListGoldenTest, DictionaryWithoutWordsIsTold) {
  for (const std::string& words : {""s, "\n\n"s, " \t\r\n"s}) {
    dir_.write("dict", words);
    unlink(dir_.file("dictdx").c_str());
    for (int round = 0; round < 2; ++round) {  // building and reading dictdx
      const RunResult r = run({"-w"}, "the cat\n");
      EXPECT_EQ("the\ncat\n", r.out);
      EXPECT_EQ("spellcheck-list: dict: the dictionary holds no words\n",
                r.err);
      EXPECT_EQ(1, r.status);
    }
  }
  dir_.write("words", "");
  const RunResult r = run({"--dict=words"}, "");
  EXPECT_EQ("spellcheck-list: words: the dictionary holds no words\n", r.err);
  EXPECT_EQ(0, r.status);
}

// --- Directories --------------------------------------------------------

TEST_F(ListGoldenTest, RecursiveAsGrep) {
  // Each file holds one unknown word that names it.
  for (const char* d : {"tree", "tree/sub", "tree/.hidden", "tree/B", "away"}) {
    mkdir(dir_.file(d).c_str(), 0755);
  }
  dir_.write("tree/a.txt", "the aaa\n");
  dir_.write("tree/Z", "zzz\n");
  dir_.write("tree/B/b", "bbb\n");
  dir_.write("tree/sub/s.txt", "sss\n");
  dir_.write("tree/.hidden/h", "hhh\n");
  dir_.write("tree/.dotfile", "ddd\n");
  dir_.write("tree/binary", "nul\0 then xxx\n"s);
  // A zero byte after the first 8 KiB does not make a file binary.
  dir_.write("tree/late", std::string(8192, ' ') + "lll\0\n"s);
  dir_.write("away/o", "ooo\n");
  ASSERT_EQ(0, symlink("../away", dir_.file("tree/linked").c_str()));
  ASSERT_EQ(0, symlink("a.txt", dir_.file("tree/alias").c_str()));
  ASSERT_EQ(0, symlink("tree", dir_.file("treelink").c_str()));
  struct Case {
    std::vector<std::string> args;
    std::string cwd;
    std::string out;
    int status;
  };
  // Names that begin with a dot are read like any other.
  const std::string listed =
      "tree/.dotfile:1:1: ddd\n"
      "tree/.hidden/h:1:1: hhh\n"
      "tree/B/b:1:1: bbb\n"
      "tree/Z:1:1: zzz\n"
      "tree/a.txt:1:5: aaa\n"
      "tree/late:1:8193: lll\n"
      "tree/sub/s.txt:1:1: sss\n";
  const Case cases[] = {
      {{"-r", "tree"}, "", listed, 1},
      {{"--recursive", "tree/"}, "", listed, 1},
      // The operand itself may be a link, and may begin with a dot.
      {{"-r", "treelink"},
       "",
       "treelink/.dotfile:1:1: ddd\ntreelink/.hidden/h:1:1: hhh\n"
       "treelink/B/b:1:1: bbb\ntreelink/Z:1:1: zzz\ntreelink/a.txt:1:5: aaa\n"
       "treelink/late:1:8193: lll\ntreelink/sub/s.txt:1:1: sss\n",
       1},
      {{"-r", "tree/.hidden", "tree/.dotfile", "tree/binary"},
       "",
       "tree/.hidden/h:1:1: hhh\ntree/.dotfile:1:1: ddd\n"
       "tree/binary:1:1: nul\ntree/binary:1:6: then\ntree/binary:1:11: xxx\n",
       1},
      // With no file, the current directory, its files named without "./".
      {{"-r", "-w"}, "tree/sub", "sss\n", 1},
      {{"-r"}, "tree/B", "b:1:1: bbb\n", 1},
      // Without -r a directory is a file that cannot be read.
      {{"tree", "tree/Z"}, "", "tree/Z:1:1: zzz\n", 2},
  };
  for (const Case& c : cases) {
    RunOptions options = in_dir();
    if (!c.cwd.empty()) options.cwd = dir_.file(c.cwd);
    std::vector<std::string> args = c.args;
    args.push_back("--dict=" + dir_.file("dict"));
    const RunResult r = run_program(kList, args, options);
    EXPECT_EQ(c.out, r.out) << c.args[0] << " " << c.args.back();
    EXPECT_EQ(c.status, r.status) << c.args[0] << " " << c.args.back();
    EXPECT_EQ(c.status == 2 ? "spellcheck-list: tree: Is a directory\n" : "",
              r.err);
  }
}

TEST_F(ListGoldenTest, RecursiveToldOfWhatCannotBeRead) {
  // As the user nobody when run by root, for whom the folder and the file
  // are locked; the others are read.
  if (geteuid() == 0) {
    ASSERT_EQ(0, chmod(dir_.path().c_str(), 0755));
  }
  for (const char* d : {"tree", "tree/locked"}) {
    mkdir(dir_.file(d).c_str(), 0755);
  }
  dir_.write("tree/a", "aaa\n");
  dir_.write("tree/locked/l", "lll\n");
  dir_.write("tree/m", "mmm\n");
  dir_.write("tree/z", "zzz\n");
  ASSERT_EQ(0, chmod(dir_.file("tree/locked").c_str(), 0));
  ASSERT_EQ(0, chmod(dir_.file("tree/m").c_str(), 0));
  RunOptions options = in_dir();
  options.as_user_nobody = true;
  const RunResult r = run_program(kList, {"-r", "tree"}, options);
  chmod(dir_.file("tree/locked").c_str(), 0755);
  if (!r.setup_error.empty()) {
    GTEST_SKIP() << "the user nobody cannot run the built program here: "
                 << r.setup_error;
  }
  EXPECT_EQ("tree/a:1:1: aaa\ntree/z:1:1: zzz\n", r.out);
  EXPECT_EQ(
      "spellcheck-list: tree/locked: Permission denied\n"
      "spellcheck-list: tree/m: Permission denied\n",
      r.err);
  EXPECT_EQ(2, r.status);
}

// A chain of `levels` directories named `name` below `top` (inside
// `base`), each holding a file z with the word zzz: made and removed
// through descriptors, as its paths may be longer than the system takes.
class DirectoryChain {
 public:
  DirectoryChain(const std::string& base, const std::string& top,
                 const std::string& name, int levels) {
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    names_.push_back(top);
    for (int level = 0; level <= levels; ++level) {
      fds_.push_back(fd);
      const std::string& below = level == 0 ? top : name;
      if (mkdirat(fd, below.c_str(), 0755) != 0) break;
      fd = openat(fd, below.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) break;
      const int file = openat(fd, "z", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ok_ = file >= 0 && write(file, "zzz\n", 4) == 4;
      if (file >= 0) close(file);
      if (!ok_) break;
      if (level == levels) {
        fds_.push_back(fd);
        fd = -1;
      }
      names_.push_back(name);
    }
    if (fd >= 0) close(fd);
  }
  ~DirectoryChain() {
    // Each descriptor is the directory holding the next one's name.
    for (std::size_t i = fds_.size(); i-- > 0;) {
      if (i + 1 < fds_.size()) {
        unlinkat(fds_[i + 1], "z", 0);
        close(fds_[i + 1]);
        unlinkat(fds_[i], names_[i == 0 ? 0 : 1].c_str(), AT_REMOVEDIR);
      }
    }
    if (!fds_.empty()) close(fds_[0]);
  }
  DirectoryChain(const DirectoryChain&) = delete;
  DirectoryChain& operator=(const DirectoryChain&) = delete;
  bool ok() const { return ok_; }

 private:
  std::vector<int> fds_;
  std::vector<std::string> names_;
  bool ok_ = false;
};

TEST_F(ListGoldenTest, RecursiveWalksDeepTreesInSmallLimits) {
  struct Case {
    const char* what;
    std::string name;
    int levels;
  };
  const Case cases[] = {
      {"300 levels", "d", 300},
      // Paths of over 5000 bytes, longer than any the system opens whole.
      {"longer than PATH_MAX", std::string(100, 'd'), 50},
  };
  for (const Case& c : cases) {
    const DirectoryChain chain(dir_.path(), "tree", c.name, c.levels);
    ASSERT_TRUE(chain.ok()) << c.what;
    // The deepest file first: each directory's subdirectory comes before
    // its z.
    std::string expected;
    for (int level = c.levels; level >= 0; --level) {
      expected += "tree/";
      for (int i = 0; i < level; ++i) expected += c.name + "/";
      expected += "z:1:1: zzz\n";
    }
    // In a 64 KiB stack, and with 24 descriptors: the walk keeps few open
    // however deep it goes.
    RunOptions options = in_dir();
    options.stack_limit = 64 * 1024;
    const RunResult r =
        run_program("/bin/sh",
                    {"-c", "ulimit -n 24 && exec \"$@\"", "sh", kList, "-r",
                     "tree", "--dict=" + dir_.file("dict")},
                    options);
    EXPECT_TRUE(expected == r.out)
        << c.what << ": " << r.out.size() << " bytes";
    EXPECT_EQ("", r.err) << c.what;
    EXPECT_EQ(1, r.status) << c.what;
  }
}

// --- Accepted words ----------------------------------------------------------

TEST_F(ListGoldenTest, AcceptedWordLists) {
  // letter.txt lists Teh, teh, mat, dgo, teh, last.
  dir_.write("project",
             "# the project's words\n"
             "\n"
             "  mat\t\n"
             "teh\r\n"
             "two words\n"
             "#dgo\n");
  dir_.write("more", "last\n" + std::string(30, 'x') + "\n");
  dir_.write("empty", "");
  struct Case {
    std::vector<std::string> args;
    std::string personal;  // ~/.spellcheck-words; "" for none
    std::string out;
    std::string err;
    int status;
  };
  const std::string not_a_word =
      "spellcheck-list: project:5: not a word: two words\n";
  const std::string too_long =
      "spellcheck-list: more:2: longer than any word "
      "looked up: " +
      std::string(30, 'x') + "\n";
  const Case cases[] = {
      {{"--accept=project"}, "", "dgo\nlast\n", not_a_word, 1},
      {{"--accept=project", "--accept", "more"},
       "",
       "dgo\n",
       not_a_word + too_long,
       1},
      {{"--accept=empty"}, "", "Teh\nteh\nmat\ndgo\nteh\nlast\n", "", 1},
      // The personal list, with a list of --accept or alone.
      {{}, "dgo\nlast\n", "Teh\nteh\nmat\nteh\n", "", 1},
      {{"--accept=project"}, "dgo\nlast\n", "", not_a_word, 0},
      {{},
       "ok\nnot ok\n",
       "Teh\nteh\nmat\ndgo\nteh\nlast\n",
       "spellcheck-list: " + dir_.file(".spellcheck-words") +
           ":2: not a word: not ok\n",
       1},
      // --strict leaves the personal list unread, not those named.
      {{"--strict"}, "dgo\nlast\n", "Teh\nteh\nmat\ndgo\nteh\nlast\n", "", 1},
      {{"--strict", "--accept=project"},
       "dgo\nlast\n",
       "dgo\nlast\n",
       not_a_word,
       1},
      // A list that cannot be read ends the run before the text is read.
      {{"--accept=missing"},
       "",
       "",
       "spellcheck-list: missing: No such file or directory\n",
       2},
      {{"--accept=."}, "", "", "spellcheck-list: .: Is a directory\n", 2},
  };
  for (const Case& c : cases) {
    unlink(dir_.file(".spellcheck-words").c_str());
    if (!c.personal.empty()) dir_.write(".spellcheck-words", c.personal);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-w", "letter.txt"});
    const RunResult r = run(args);
    std::string line;
    for (const std::string& a : args) line += " " + a;
    EXPECT_EQ(c.out, r.out) << line << " / " << c.personal;
    EXPECT_EQ(c.err, r.err) << line << " / " << c.personal;
    EXPECT_EQ(c.status, r.status) << line << " / " << c.personal;
  }
  // The personal list is found through HOME, with or without a slash at
  // its end, and HOME unset reads none.
  mkdir(dir_.file("home").c_str(), 0755);
  dir_.write("home/.spellcheck-words", "teh\n");
  for (const std::string& home : {dir_.file("home"), dir_.file("home") + "/"}) {
    EXPECT_EQ("mat\ndgo\nlast\n",
              run({"-w", "letter.txt"}, "", {"HOME=" + home}).out)
        << home;
  }
  EXPECT_EQ("Teh\nteh\nmat\ndgo\nteh\nlast\n",
            run({"-w", "letter.txt"}, "", {"HOME"}).out);
}

TEST_F(ListGoldenTest, AcceptListLargerThanTheMemoryLimit) {
  if (testing_support::under_address_sanitizer()) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the "
                    "limit";
  }
  // 64 MiB of zero bytes without a line feed, read as a hole of the file,
  // then a word: with 16 MiB of address space the line is told by its start
  // and the word after it taken.
  const std::string zeros = dir_.file("zeros");
  const int fd = open(zeros.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const bool written = pwrite(fd, "\nteh\n", 5, 64 << 20) == 5;
  close(fd);
  ASSERT_TRUE(written);
  RunOptions options = in_dir();
  options.address_space_limit = 16 << 20;
  const RunResult r = run_program(
      kList, {"--strict", "--accept=zeros", "-w", "letter.txt"}, options);
  EXPECT_EQ("mat\ndgo\nlast\n", r.out);
  EXPECT_EQ(
      "spellcheck-list: zeros:1: not a word: " + std::string(80, '\0') + "\n",
      r.err);
  EXPECT_EQ(1, r.status);
}

TEST_F(ListGoldenTest, PersonalListThatCannotBeReadIsToldAndLeftOut) {
  // As the user nobody when run by root, for whom the list is unreadable.
  if (geteuid() == 0) {
    ASSERT_EQ(0, chmod(dir_.path().c_str(), 0755));
  }
  dir_.write(".spellcheck-words", "teh\n");
  ASSERT_EQ(0, chmod(dir_.file(".spellcheck-words").c_str(), 0));
  RunOptions options = in_dir();
  options.as_user_nobody = true;
  const RunResult r = run_program(kList, {"-w", "letter.txt"}, options);
  if (!r.setup_error.empty()) {
    GTEST_SKIP() << "the user nobody cannot run the built program here: "
                 << r.setup_error;
  }
  EXPECT_EQ("Teh\nteh\nmat\ndgo\nteh\nlast\n", r.out);
  EXPECT_EQ("spellcheck-list: " + dir_.file(".spellcheck-words") +
                ": Permission denied\n",
            r.err);
  EXPECT_EQ(1, r.status);
}

TEST_F(ListGoldenTest, IndexThatCannotBeWrittenIsKeptInMemory) {
  // A dictionary named by a path where no file can be created, even by
  // root: /proc/self/fd/N, a descriptor that the program inherits. Its
  // index /proc/self/fd/Ndx cannot be written, so it is built in memory,
  // again on every run.
  const int fd = open(dir_.file("dict").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::string proc_dict = "/proc/self/fd/" + std::to_string(fd);
  if (access(proc_dict.c_str(), R_OK) != 0) {
    close(fd);
    GTEST_SKIP() << "no /proc/self/fd";
  }
  for (int round = 0; round < 2; ++round) {
    const RunResult r = run({"--dict=" + proc_dict, "letter.txt"});
    EXPECT_EQ(kLetterList, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(1, r.status);
  }
  close(fd);
  EXPECT_FALSE(dir_.exists("dictdx"));
}

TEST_F(ListGoldenTest, IndexInAReadOnlyDirectoryIsKeptInMemory) {
  // Permissions do not bind root, so a run by root is made as the user
  // nobody, for whom the directory is read-only.
  if (geteuid() == 0) {
    ASSERT_EQ(0, chmod(dir_.path().c_str(), 0755));
  }
  mkdir(dir_.file("locked").c_str(), 0755);
  dir_.write("locked/dict", read_file(kFixtures + "/dict"));
  chmod(dir_.file("locked").c_str(), 0555);
  RunOptions options = in_dir();
  options.cwd = dir_.file("locked");
  options.as_user_nobody = true;
  const RunResult r = run_program(kList, {"../letter.txt"}, options);
  if (!r.setup_error.empty()) {
    GTEST_SKIP() << "the user nobody cannot run the built program here: "
                 << r.setup_error;
  }
  std::string expected;
  for (const char* p = kLetterList; *p != '\0'; ++p) {
    if (p == kLetterList || p[-1] == '\n') expected += "../";
    expected += *p;
  }
  EXPECT_EQ(expected, r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
  EXPECT_FALSE(dir_.exists("locked/dictdx"));
}

TEST_F(ListGoldenTest, IndexThatCannotBeWrittenOutStaysInMemory) {
  // A file size limit of 512 bytes lets the list through but not the
  // index of 1000 words: the write fails (the program does not die of
  // SIGXFSZ), the run goes on with the index in memory, silently, and
  // leaves no file behind.
  dir_.write("dict", numbered_words(1000));
  RunOptions options = in_dir();
  options.input = "w0000001 w0001000 nosuchword\n";
  options.file_size_limit = 512;
  const RunResult r = run_program(kList, {"--strict"}, options);
  EXPECT_EQ("(standard input):1:19: nosuchword\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ((std::vector<std::string>{".cache", "dict", "letter.txt"}),
            names_in(dir_.path()));
  EXPECT_EQ(std::vector<std::string>{}, names_in(cache() + "/spelltools"));
}

}  // namespace
