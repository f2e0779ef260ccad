// Runs the built checker programs in a fresh directory, where they find
// `dict` and `dictdx`, and compares standard output, standard error, the
// exit status and the index file left behind, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::numbered_words;
using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

// The two program paths and the fixture folder are macros that the build has to define.
// PROJECT_VERSION, used further down, is another.
const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kSmall = SPELLCHECK_SMALL_PATH;
const std::string kFixtures = FIXTURE_DIR;

// Both refusal texts are expected on standard output, ahead of the checked text. Their spelling is
// compared byte for byte, so keep it as it stands.
constexpr char kBuildRefused[] =
    "dictionary index too large or run out of memeory !!\n";
constexpr char kLoadRefused[] =
    "dictinary index too long or run out of memory !!\n";

// Counts line feeds, so a last line without one is not counted.
int count_lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Expects text with bare line feeds; input that already has CRLF would come out with two carriage
// returns per line.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Googletest builds a new fixture object for each test, so no dict or index passes from one test
// to another. Within a test the directory is shared by all runs, and an index left by one run is
// loaded by the next unless the test unlinks it first.
class CheckerGoldenTest : public ::testing::Test {
 protected:
  // The temporary directory becomes the working directory, which is why the tests can pass bare
  // names such as "text" and the programs find dict there.
  RunResult run(const std::string& program,
                const std::vector<std::string>& args = {},
                const std::string& input = "") {
    RunOptions options;
    options.cwd = dir_.path();
    options.input = input;
    return run_program(program, args, options);
  }
  void write(const std::string& name, const std::string& bytes) {
    dir_.write(name, bytes);
  }
  std::string read(const std::string& name) { return dir_.read(name); }
  bool exists(const std::string& name) { return dir_.exists(name); }

  TempDir dir_;
};

// --- The index file ---------------------------------------------------------

TEST_F(CheckerGoldenTest, ElevenWordIndexForBothProgramsAndLineEnds) {
  const std::string words = read_file(kFixtures + "/checker/eleven.dict");
  ASSERT_FALSE(words.empty());
  struct Case {
    std::string program;
    bool crlf;
    std::string expected;
  };
  // Offsets are hexadecimal and point at the line end before the indexed word, not at its first
  // letter. With CRLF, fig, the sixth word, moves from 1e to 22, which is four bytes for five
  // earlier lines, because the fifth carriage return lies at the offset itself. The smaller
  // program indexes every twentieth word, so eleven words give one entry.
  const Case cases[] = {
      {kSpellcheck, false, "apple 0\nfig 1e\nkiwi 3b\n"},
      {kSpellcheck, true, "apple 0\nfig 22\nkiwi 44\n"},
      {kSmall, false, "apple 0\n"},
      {kSmall, true, "apple 0\n"},
  };
  for (const Case& c : cases) {
    // Without this the program would load the index of the previous case instead of building one.
    // On the first pass there is nothing to remove and the failure is ignored.
    unlink(dir_.file("dictdx").c_str());
    write("dict", c.crlf ? with_crlf(words) : words);
    RunResult r = run(c.program);
    EXPECT_EQ("", r.out) << c.program;
    EXPECT_EQ("", r.err);
    // Status 1 is also what a successful check returns; in these tests only --help and --version
    // give 0.
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.expected, read("dictdx")) << c.program << " crlf=" << c.crlf;
    // The second run reads the index and leaves it as it is.
    r = run(c.program, {}, "");
    EXPECT_EQ("", r.out);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.expected, read("dictdx"));
  }
}

TEST_F(CheckerGoldenTest, FiveAndSixWords) {
  write("dict", "one\nthree\ntwo\nuno\nzwei\n");
  run(kSpellcheck);
  // Words 1, 6, 11 and so on get an entry, so five words yield one and the sixth adds another.
  EXPECT_EQ("one 0\n", read("dictdx"));
  unlink(dir_.file("dictdx").c_str());
  write("dict", "one\nthree\ntwo\nuno\nzwei\nzz\n");
  run(kSpellcheck);
  // zz starts at byte 23, and hexadecimal 16 is 22, the line feed that ends zwei.
  EXPECT_EQ("one 0\nzz 16\n", read("dictdx"));
}

TEST_F(CheckerGoldenTest, LeadingBlankLinesKeepOffsetZero) {
  write("dict", "\n\n  \talpha\nbeta\n");
  write("text", "alpha beta\n");
  RunResult r = run(kSpellcheck, {"text"});
  // alpha really starts at byte 5, after two line feeds, two spaces and a tab. The first entry
  // still gets 0, and the lookup from there has to skip the blanks.
  EXPECT_EQ("alpha 0\n", read("dictdx"));
  EXPECT_EQ("alpha beta\n", r.out);
}

TEST_F(CheckerGoldenTest, TableCapacityWhileBuildingAndLoading) {
  struct Case {
    std::string program;
    int capacity;
    int interval;
  };
  // Capacity is the number of index entries held in memory; interval is the number of dictionary
  // words per entry.
  const Case cases[] = {{kSpellcheck, 10000, 5}, {kSmall, 3000, 20}};
  for (const Case& c : cases) {
    for (int extra = 0; extra <= 1; ++extra) {
      // One word past a full table starts one entry too many: 10000 * 5 + 1 = 50001 words need
      // 10001 entries. With extra set, 50006 words need 10002.
      const int words = c.capacity * c.interval + 1 + extra * c.interval;
      unlink(dir_.file("dictdx").c_str());
      write("dict", numbered_words(words));
      write("text", "w0000001 w0000002 nosuchword\n");
      RunResult r = run(c.program, {"text"});
      std::string expected;
      // While building, the message appears once for each entry that does not fit, so once or
      // twice here.
      for (int i = 0; i <= extra; ++i) expected += kBuildRefused;
      expected +=
          "w0000001 w0000002 nosuchword\n                  **********\n";
      EXPECT_EQ(expected, r.out) << c.program << " " << words;
      // Entries refused in memory are still written to the file, so its line count exceeds the
      // capacity.
      EXPECT_EQ(c.capacity + 1 + extra, count_lines(read("dictdx")));
      // The next run loads up to the capacity and says so once.
      r = run(c.program, {"text"});
      EXPECT_EQ(
          std::string(kLoadRefused) +
              "w0000001 w0000002 nosuchword\n                  **********\n",
          r.out)
          << c.program;
      EXPECT_EQ(1, r.status);
    }
  }
}

TEST_F(CheckerGoldenTest, IndexOfOneProgramIsReadByTheOther) {
  // 3000 * 5 + 6 words: the larger program writes 3002 lines.
  write("dict", numbered_words(15006));
  // w0015006 and w0014999 lie beyond the 3000th entry, which stands for word 14996, so the smaller
  // program must find them without an entry of their own. w0015007 is one past the last word and
  // gets marked.
  const std::string text = "w0000003 w0015006 w0014999 w0015007 w9\n";
  const std::string marks = "                           ******** **\n";
  write("text", text);
  RunResult r = run(kSpellcheck, {"text"});
  EXPECT_EQ(text + marks, r.out);
  EXPECT_EQ(3002, count_lines(read("dictdx")));
  r = run(kSmall, {"text"});
  EXPECT_EQ(kLoadRefused + text + marks, r.out);

  // An index written by the smaller program serves the larger one.
  unlink(dir_.file("dictdx").c_str());
  r = run(kSmall, {"text"});
  EXPECT_EQ(text + marks, r.out);
  // One entry per 20 words: 15006 / 20 rounded up is 751, well within the larger program's table.
  EXPECT_EQ(751, count_lines(read("dictdx")));
  r = run(kSpellcheck, {"text"});
  EXPECT_EQ(text + marks, r.out);
  EXPECT_EQ("", r.err);
}

// --- Marker lines
// -------------------------------------------------------------

TEST_F(CheckerGoldenTest, MarkerLines) {
  write("dict", "and\ncat\ndog\nthe\n");
  // 96 blanks and three letters make exactly 99 bytes before the line feed.
  const std::string line99 = std::string(96, ' ') + "teh";
  struct Case {
    std::string name;
    std::string text;
    std::string expected;
  };
  // The marker line copies tabs and the line end, and puts a blank for other unmarked bytes,
  // including a carriage return inside the line. Text is handled in pieces of up to 99 bytes, each
  // printed before its marks. A piece without a line feed therefore has its marks on the same
  // line, as in the 99-byte and unfinished cases. After a NUL the rest of the piece is dropped, so
  // cat and its line feed vanish.
  const Case cases[] = {
      {"all known", "the cat\n\nand dog\n", "the cat\n\nand dog\n"},
      {"three-letter words", "teh cat\n", "teh cat\n***    \n"},
      {"tab", "the\tteh\n", "the\tteh\n   \t***\n"},
      {"contraction", "dog't\n", "dog't\n    *\n"},
      {"compound and digits", "cat-dgo 1986\n", "cat-dgo 1986\n    *** ****\n"},
      {"twice", "teh teh\n", "teh teh\n*** ***\n"},
      {"99-byte line", line99 + "\n", line99 + std::string(96, ' ') + "***\n"},
      {"no final line feed", "cat teh", "cat teh    ***"},
      {"empty line", "\n", "\n"},
      {"30-letter run", std::string(30, 'a') + " cat\n",
       std::string(30, 'a') + " cat\n" + std::string(30, '*') + "    \n"},
      {"29-letter word", std::string(29, 'a') + "\n",
       std::string(29, 'a') + "\n" + std::string(29, '*') + "\n"},
      {"CRLF all known", "the cat\r\nand\r\n", "the cat\r\nand\r\n"},
      {"CRLF marked", "teh\r\ncat\r\n", "teh\r\n***\r\ncat\r\n"},
      {"lone CR", "cat\rteh\n", "cat\rteh\n    ***\n"},
      {"0x1A is a separator like any other",
       "cat\x1a"
       "teh\n",
       "cat\x1a"
       "teh\n    ***\n"},
      {"high bytes", "caf\xe9 cat\n", "caf\xe9 cat\n***     \n"},
      {"NUL ends the piece", std::string("teh\0cat\nteh\n", 12),
       "teh***teh\n***\n"},
  };
  // The dict stays the same, so the first case builds the index and the later ones load it.
  for (const Case& c : cases) {
    write("text", c.text);
    RunResult r = run(kSpellcheck, {"text"});
    EXPECT_EQ(c.expected, r.out) << c.name;
    EXPECT_EQ("", r.err) << c.name;
    EXPECT_EQ(1, r.status) << c.name;
  }
}

TEST_F(CheckerGoldenTest, UnknownWordsCarryOverToLaterFiles) {
  write("dict", "and\ncat\n");
  write("a", "Teh cat\n");
  write("b", "teh and TEH\n");
  RunResult r = run(kSmall, {"a", "b", "a"});
  // Words are marked in any mix of case, and naming a file twice gives the same marks both times.
  EXPECT_EQ("Teh cat\n***    \nteh and TEH\n***     ***\nTeh cat\n***    \n",
            r.out);
}

TEST_F(CheckerGoldenTest, MissingFileBetweenTwoGoodOnes) {
  write("dict", "and\ncat\n");
  write("good1", "cat\nteh\n");
  write("good3", "and\n");
  RunResult r = run(kSpellcheck, {"good1", "missing", "good3"});
  // The first file that cannot be opened ends the run: good1 has already been printed, and good3
  // is never reached.
  EXPECT_EQ("cat\nteh\n***\n", r.out);
  EXPECT_EQ("Can't open missing!\n", r.err);
  EXPECT_EQ(1, r.status);
}

TEST_F(CheckerGoldenTest, NoFilesNamed) {
  write("dict", "and\ncat\n");
  RunResult r = run(kSpellcheck);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
  // The index is built even when there is no text to check.
  EXPECT_EQ("and 0\n", read("dictdx"));
}

TEST_F(CheckerGoldenTest, ReadableNonRegularFilesAreRead) {
  write("dict", "and\ncat\n");
  // The path leads to the input passed to run, so a readable pipe or device must not be turned
  // away as directories are.
  RunResult r = run(kSpellcheck, {"/dev/stdin"}, "cat teh\n");
  EXPECT_EQ("cat teh\n    ***\n", r.out);
  EXPECT_EQ("", r.err);
}

// --- Files that cannot be opened ---------------------------------------------

TEST_F(CheckerGoldenTest, HelpAndVersionAsTheOneArgument) {
  // Without a dict, so that neither looks at it.
  struct Case {
    std::string program;
    std::string name;
  };
  for (const Case& c :
       {Case{kSpellcheck, "spellcheck"}, Case{kSmall, "spellcheck-small"}}) {
    RunResult r = run(c.program, {"--help"});
    EXPECT_EQ(0u, r.out.find("Usage: " + c.name + " [FILE]...\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("--version")) << c.name;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.status);
    r = run(c.program, {"--version"});
    EXPECT_EQ(c.name + " (spelltools) " + PROJECT_VERSION + "\n", r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.status);
    // Both options must finish before any index is built.
    EXPECT_FALSE(exists("dictdx"));
  }
  // Beside another argument, or in another spelling, each is a file name.
  write("dict", "cat\n");
  write("--help", "cat dgo\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--help", "--help"}, "cat dgo\n    ***\ncat dgo\n    ***\n", ""},
      {{"--", "--help"}, "", "Can't open --!\n"},
      {{"-h"}, "", "Can't open -h!\n"},
      {{"--version", "--help"}, "", "Can't open --version!\n"},
      {{"--Help"}, "", "Can't open --Help!\n"},
  };
  // A double dash does not end options here; it is a file name too, and failing to open it stops
  // the run before --help is read.
  for (const auto& c : cases) {
    for (const std::string& program : {kSpellcheck, kSmall}) {
      const RunResult r = run(program, c.args);
      EXPECT_EQ(c.out, r.out) << c.args[0] << " " << c.args.size();
      EXPECT_EQ(c.err, r.err) << c.args[0] << " " << c.args.size();
      EXPECT_EQ(1, r.status);
    }
  }
}

TEST_F(CheckerGoldenTest, MissingDict) {
  write("text", "cat\n");
  // The dictionary is needed with or without a text file, and its absence must not leave an index
  // behind.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"text"}}) {
    RunResult r = run(kSpellcheck, args);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("Can't open dict!\n", r.err);
    EXPECT_EQ(1, r.status);
    EXPECT_FALSE(exists("dictdx"));
  }
}

TEST_F(CheckerGoldenTest, DirectoriesCannotBeOpened) {
  // A directory as dict.
  mkdir(dir_.file("dict").c_str(), 0755);
  RunResult r = run(kSpellcheck);
  EXPECT_EQ("Can't open dict!\n", r.err);
  // The directory has to go before a regular file of the same name can be written.
  rmdir(dir_.file("dict").c_str());

  // A directory as dictdx: neither read nor replaced.
  write("dict", "cat\n");
  mkdir(dir_.file("dictdx").c_str(), 0755);
  // text does not exist yet, but the run stops at dictdx first, so only that name is reported.
  r = run(kSpellcheck, {"text"});
  EXPECT_EQ("", r.out);
  EXPECT_EQ("Can't open dictdx!\n", r.err);
  EXPECT_EQ(1, r.status);
  rmdir(dir_.file("dictdx").c_str());

  // A directory as a text file.
  mkdir(dir_.file("sub").c_str(), 0755);
  write("text", "cat\n");
  r = run(kSpellcheck, {"text", "sub", "text"});
  // cat appears once because the run ends at sub, before the second text.
  EXPECT_EQ("cat\n", r.out);
  EXPECT_EQ("Can't open sub!\n", r.err);
  EXPECT_EQ(1, r.status);
}

TEST_F(CheckerGoldenTest, IndexThatCannotBeCreated) {
  write("dict", "cat\n");
  write("text", "cat\n");
  // The link's target folder does not exist, so the index can be neither opened for reading nor
  // created. Unlike removed write permission, this also holds when the tests run as root.
  ASSERT_EQ(0, symlink("no/such/folder/dictdx", dir_.file("dictdx").c_str()));
  RunResult r = run(kSpellcheck, {"text"});
  EXPECT_EQ("", r.out);
  EXPECT_EQ("Can't open dictdx!\n", r.err);
  EXPECT_EQ(1, r.status);
}

}  // namespace
