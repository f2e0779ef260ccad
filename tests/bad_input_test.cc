// Hostile and malformed inputs run through the built programs: very long
// lines and runs, every control byte and every byte from 0x80, carriage
// returns as the only line ends, broken dictionaries and index files, odd
// command lines, and block boundaries of the programs' reads. Every case
// has its exact outcome: standard output, standard error, the exit status
// and, for the checker, the index file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::lines_of;
using testing_support::numbered_words;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kSmall = SPELLCHECK_SMALL_PATH;
const std::string kHyphenate = HYPHENATE_PATH;
const std::string kList = SPELLCHECK_LIST_PATH;

constexpr std::size_t kMiB = 1024 * 1024;
// The programs read their inputs in blocks of this size.
constexpr std::size_t kBlock = 64 * 1024;

std::string repeat(const std::string& piece, std::size_t times) {
  std::string result;
  result.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) result += piece;
  return result;
}

// A failure message that shows where two long strings part.
std::string difference(const std::string& expected, const std::string& actual) {
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) {
    ++i;
  }
  auto around = [i](const std::string& s) {
    const std::size_t from = i < 20 ? 0 : i - 20;
    return testing::PrintToString(s.substr(from, 60));
  };
  return "sizes " + std::to_string(expected.size()) + " and " +
         std::to_string(actual.size()) + ", first difference at " +
         std::to_string(i) + ": expected " + around(expected) + ", got " +
         around(actual);
}

// The index that the checker builds from `words` stored with one separator
// byte between them: every word whose count leaves 1 when divided by
// `interval`, with its offset, which stands in front of the separator
// before it (0 for the first word).
std::string index_of(const std::vector<std::string>& words, int interval) {
  std::string index;
  std::size_t start = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i % static_cast<std::size_t>(interval) == 0) {
      char hex[32];
      std::snprintf(hex, sizeof hex, " %zx\n", i == 0 ? 0 : start - 1);
      index += words[i] + hex;
    }
    start += words[i].size() + 1;
  }
  return index;
}

// --- The checker ------------------------------------------------------------

const std::string kDict = "and\ncat\ndog\n";

// One run (or two) of a checker in a fresh directory. Every field but the
// name and the expected output has a default: `spellcheck` on one file
// `text` against kDict, nothing on standard error, and the index built
// from a dictionary that begins with "and" and holds less than one sample
// interval of words.
struct CheckerCase {
  std::string name{};
  std::string program = kSpellcheck;
  std::string dict = kDict;
  // Given: loaded and left unchanged, or, with `rebuilt`, found not to
  // match `dict` and replaced by the index built anew.
  std::optional<std::string> dictdx{};
  bool rebuilt = false;
  std::string text{};                                        // the file `text`
  std::vector<std::pair<std::string, std::string>> files{};  // more files
  std::vector<std::string> args = {"text"};
  std::string out{};
  std::string err{};
  std::string built_index = "and 0\n";  // dictdx after a run without one
  bool twice = false;  // a second run gives the same (loading the index)
};

void run_checker_cases(const std::vector<CheckerCase>& cases) {
  for (const CheckerCase& c : cases) {
    TempDir dir;
    dir.write("dict", c.dict);
    if (c.dictdx) dir.write("dictdx", *c.dictdx);
    dir.write("text", c.text);
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    RunOptions options;
    options.cwd = dir.path();
    for (int run = 0; run < (c.twice ? 2 : 1); ++run) {
      RunResult r = run_program(c.program, c.args, options);
      EXPECT_TRUE(c.out == r.out)
          << c.name << " (run " << run + 1 << "): " << difference(c.out, r.out);
      // Built anew on the first run, and loaded on the second.
      const std::string name =
          c.program == kSmall ? "spellcheck-small" : "spellcheck";
      const std::string err =
          c.rebuilt && run == 0
              ? name + ": dictdx does not match dict: index built anew\n" +
                    c.err
              : c.err;
      EXPECT_EQ(err, r.err) << c.name;
      EXPECT_EQ(1, r.status) << c.name;
      const std::string& expected_index =
          c.dictdx && !c.rebuilt ? *c.dictdx : c.built_index;
      bool index_exists = false;
      const std::string index = dir.read("dictdx", &index_exists);
      EXPECT_TRUE(index_exists) << c.name;
      EXPECT_TRUE(expected_index == index)
          << c.name << " dictdx: " << difference(expected_index, index);
    }
  }
}

TEST(BadInput, CheckerTextFiles) {
  // 99-byte units: a piece is cut after each, and no word runs across a cut.
  const std::string known_unit = repeat("cat ", 24) + "dog";
  const std::string marked_unit = repeat("cat ", 23) + "teh dog";
  const std::string marked_marks = std::string(92, ' ') + "***    ";
  const std::size_t units = kMiB / 99 + 1;

  // Every control byte but NUL and line feed, between an unknown and a
  // known word; a tab stays a tab in the marker line.
  std::string controls;
  std::string controls_out;
  for (int c = 1; c < 0x20; ++c) {
    if (c == '\n') continue;
    const std::string line =
        "teh" + std::string(1, static_cast<char>(c)) + "cat\n";
    controls += line;
    controls_out += line + "***" + (c == '\t' ? "\t" : " ") + "   \n";
  }
  controls +=
      "teh\x7f"
      "cat\n";
  controls_out +=
      "teh\x7f"
      "cat\n***    \n";

  // Every byte from 0x80 ends a word like any other separator.
  std::string high_known;
  std::string high_marked;
  std::string high_marked_out;
  for (int c = 0x80; c <= 0xFF; ++c) {
    const std::string b(1, static_cast<char>(c));
    high_known += b + "cat" + b + "\n";
    high_marked += "teh" + b + "dog\n";
    high_marked_out += "teh" + b + "dog\n***    \n";
  }

  // Short lines, then a carriage return and line feed that the end of the
  // first read block falls between.
  const std::string before_cut = repeat("cat\n", kBlock / 4 - 1) + "cat\r";
  const std::string block_cut = before_cut + "\nteh\r\n";

  // Short known lines up to near the end of the first read block.
  const std::string lines = repeat("cat\n", kBlock / 4 - 1);  // 4 bytes short
  const std::string nul_at_cut = lines + "teh" + std::string(1, '\0') +
                                 "junk\nteh\n";  // the NUL ends the block
  const std::string run_prefix = repeat("cat\n", kBlock / 4 - 9);
  const std::string run_across = run_prefix + std::string(150, 'a') + "\n";
  const std::string word_across = lines + "  cat teh\n";  // "cat" is cut

  std::vector<std::pair<std::string, std::string>> many_files;
  std::vector<std::string> many_names;
  std::string many_out;
  for (int i = 0; i < 2000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%04d", i);
    many_files.push_back({name, std::string("cat x") + name + "\n"});
    many_names.push_back(name);
    many_out += std::string("cat x") + name + "\n    ******\n";
  }

  const std::vector<CheckerCase> cases = {
      {.name = "1 MiB line of known words without a line feed",
       .text = repeat(known_unit, units),
       .out = repeat(known_unit, units)},
      {.name = "1 MiB line without a line feed: each piece marked on its own",
       .text = repeat(marked_unit, units) + "teh",
       .out = repeat(marked_unit + marked_marks, units) + "teh***"},
      {.name = "1 MiB run of letters: 99-letter pieces, each unknown",
       .program = kSmall,
       .text = std::string(kMiB, 'a'),
       .out = repeat(std::string(99, 'a') + std::string(99, '*'), kMiB / 99) +
              std::string(kMiB % 99, 'a') + std::string(kMiB % 99, '*')},
      {.name = "every control byte", .text = controls, .out = controls_out},
      {.name = "every byte from 0x80 around known words",
       .text = high_known,
       .out = high_known},
      {.name = "every byte from 0x80 after an unknown word",
       .text = high_marked,
       .out = high_marked_out},
      {.name = "carriage returns as the only line ends: one piece",
       .text = "teh\rcat\rdog\r",
       .out = "teh\rcat\rdog\r***" + std::string(9, ' ')},
      {.name = "carriage returns as the only line ends: cut at 99 bytes",
       .text = repeat("cat\r", 30),
       .out = repeat("cat\r", 30)},
      {.name = "CR LF split by the end of a read block",
       .text = block_cut,
       .out = block_cut + "***\r\n"},
      {.name = "a NUL as the last byte of a read block",
       .text = nul_at_cut,
       .out = lines + "teh***teh\n***\n"},
      {.name = "a 99-byte piece across the end of a read block",
       .text = run_across,
       .out = run_prefix + std::string(99, 'a') + std::string(99, '*') +
              std::string(51, 'a') + "\n" + std::string(51, '*') + "\n"},
      {.name = "a word across the end of a read block",
       .text = word_across,
       .out = word_across + "      ***\n"},
      {.name = "2,000 text files on one command line",
       .program = kSmall,
       .files = many_files,
       .args = many_names,
       .out = many_out},
      {.name = "the same file named twice",
       .text = "Teh cat\n",
       .args = {"text", "text"},
       .out = "Teh cat\n***    \nTeh cat\n***    \n"},
      {.name = "an empty name",
       .text = "teh\n",
       .args = {"text", ""},
       .out = "teh\n***\n",
       .err = "Can't open !\n"},
  };
  run_checker_cases(cases);
}

TEST(BadInput, CheckerDictionaries) {
  const std::string text = "and bbb cat dog\n";
  const std::string long_run(kMiB, 'b');

  // 1 MiB of 29-byte words separated by blanks, without a line feed.
  std::vector<std::string> words;
  char word[40];
  for (int i = 1; words.size() * 30 < kMiB; ++i) {
    std::snprintf(word, sizeof word, "w%028d", i);
    words.push_back(word);
  }
  std::string one_line;
  for (const std::string& w : words)
    one_line += (one_line.empty() ? "" : " ") + w;
  const std::string first = words.front();
  const std::string last = words.back();
  std::snprintf(word, sizeof word, "w%028zu", words.size() + 1);
  const std::string beyond = word;
  const std::string lookups = first + " " + last + " " + beyond + "\n";
  const std::string lookups_marks =
      std::string(60, ' ') + std::string(29, '*') + "\n";

  // Every byte from 0x80 as a word of its own, sorted after the ASCII ones.
  std::vector<std::string> high = {"and", "cat"};
  for (int c = 0x80; c <= 0xFF; ++c)
    high.push_back(std::string(1, static_cast<char>(c)));

  // Sampled words longer than a marker line, 40 and 120 bytes.
  const std::string long40(40, 'm');
  const std::string long120 = std::string(117, 'p') + "cat";

  const std::vector<CheckerCase> cases = {
      {.name = "1 MiB run of letters inside dict",
       .dict = "and\n" + long_run + "\ncat\n",
       .text = text,
       .out = text + "    ***     ***\n"},
      {.name = "1 MiB run of letters as the first word: built, then loaded",
       .dict = long_run + "\ncat\n",
       .text = "cat bbb\n",
       .out = "cat bbb\n    ***\n",
       .built_index = long_run + " 0\n",
       .twice = true},
      {.name = "1 MiB line without a line feed as dict",
       .dict = one_line,
       .text = lookups,
       .out = lookups + lookups_marks,
       .built_index = index_of(words, 5),
       .twice = true},
      {.name = "empty dict",
       .dict = "",
       .text = "cat\n",
       .out = "cat\n***\n",
       .built_index = "",
       .twice = true},
      {.name = "only blank lines: an empty index is written",
       .dict = " \n\n",
       .text = "cat\n",
       .out = "cat\n***\n",
       .built_index = ""},
      {.name = "words of 40 and 120 bytes held whole: built, then loaded",
       .dict = "a\nb\nc\nd\ne\n" + long40 + "\nmzz\nn\no\np\n" + long120 +
               "\nq\nr\n",
       .text = "mzz cat q\n",
       .out = "mzz cat q\n    ***  \n",
       .built_index = "a 0\n" + long40 + " 9\n" + long120 + " 3c\n",
       .twice = true},
      {.name = "a NUL inside a word ends it",
       .dict = std::string("and\ncat\0x\ndog\n", 14),
       .text = "cat catx dog\n",
       .out = "cat catx dog\n    ****    \n"},
      {.name = "a NUL inside a sampled word ends it in the index",
       .dict = std::string("a\nb\nc\nca\ncb\ncat\0x\ndog\n", 22),
       .text = "cat catx dog\n",
       .out = "cat catx dog\n    ****    \n",
       .built_index = "a 0\ncat b\n"},
      {.name = "CR LF line ends",
       .dict = "and\r\nbat\r\ncat\r\ndog\r\neel\r\nfox\r\ngnu\r\n",
       .text = "gnu\r\nfox and\r\nyak\r\n",
       .out = "gnu\r\nfox and\r\nyak\r\n***\r\n",
       .built_index = "and 0\nfox 17\n"},
      {.name = "a control byte is part of a word",
       .dict = "and\ncat\x1a\ndog\n",
       .text = "cat dog\n",
       .out = "cat dog\n***    \n"},
      {.name = "sorted wrongly within a block",
       .dict = "cat\ndog\nand\neel\n",
       .text = "and cat dog eel\n",
       .out = "and cat dog eel\n***" + std::string(12, ' ') + "\n",
       .built_index = "cat 0\n"},
      // a sorts before the first index entry b, so it is looked for from
      // the start and missed; c and b sort after the last entry a, so they
      // are looked for from there and missed.
      {.name = "sorted wrongly across blocks",
       .dict = "b\nc\nd\ne\nf\na\ng\n",
       .text = "a c g b\n",
       .out = "a c g b\n* *   *\n",
       .built_index = "b 0\na 9\n"},
      {.name = "other white space between words",
       .dict = "and\x0b"
               "bat\x0c"
               "cat\rdog\teel fox\n",
       .text = "bat cat dog eel fox gnu\n",
       .out = "bat cat dog eel fox gnu\n" + std::string(20, ' ') + "***\n",
       .built_index = "and 0\nfox 13\n"},
      {.name = "carriage returns as the only line ends",
       .program = kSmall,
       .dict = "and\rcat\rdog\r",
       .text = "cat dog eel\n",
       .out = "cat dog eel\n        ***\n"},
      {.name = "every byte from 0x80 as a word",
       .dict = lines_of(high),
       .text = "cat and eel\n",
       .out = "cat and eel\n        ***\n",
       .built_index = index_of(high, 5),
       .twice = true},
  };
  run_checker_cases(cases);
}

TEST(BadInput, CheckerIndexFiles) {
  const std::string text = "and cat dog eel\n";
  const std::string marks = text + "            ***\n";
  // Broken lines over a dictionary of five words.
  const std::string five = "and\ncat\ndog\neel\nfox\n";
  const std::string five_text = "and cat dog eel fox gnu\n";
  const std::string gnu_marked = five_text + std::string(20, ' ') + "***\n";
  const std::string past_dog = five_text + "        *** *** *** ***\n";
  // An index whose lines do not all name the dictionary words at their
  // offsets is built anew, with its message, and the answers are those of
  // the new index; one whose lines do is used as it is.
  const std::vector<CheckerCase> cases = {
      {.name = "empty, over a dictionary: built anew",
       .dictdx = "",
       .rebuilt = true,
       .text = "dog cat eel\n",
       .out = "dog cat eel\n        ***\n",
       .twice = true},
      {.name = "edited by hand: tabs, CR LF, upper case, a line feed as blank",
       .dict = "apple\nbanana\ncherry\ndate\nelder\nfig\ngrape\n",
       .dictdx = "apple\t  0\r\nFIG\n1E\n",
       .text = "Apple fig GRAPE banana figs\n",
       .out = "Apple fig GRAPE banana figs\n                       ****\n"},
      {.name = "a word without a number first: offset 0",
       .dict = five,
       .dictdx = "and\n",
       .text = five_text,
       .out = gnu_marked},
      {.name = "a word without a number takes the previous offset",
       .dict = five,
       .dictdx = "and 0\ndog\n",
       .rebuilt = true,
       .text = five_text,
       .out = gnu_marked},
      {.name = "an offset past the end",
       .dict = five,
       .dictdx = "and 0\ndog 1000\n",
       .rebuilt = true,
       .text = five_text,
       .out = gnu_marked},
      {.name = "a 40-digit offset",
       .dict = five,
       .dictdx = "and 0\ndog " + std::string(40, 'f') + "\n",
       .rebuilt = true,
       .text = five_text,
       .out = gnu_marked},
      {.name = "binary garbage",
       .dict = five,
       .dictdx = std::string("\x01\xff\x00zz 3\n\x80", 9),
       .rebuilt = true,
       .text = five_text,
       .out = gnu_marked,
       .twice = true},
      {.name = "1 MiB line without a line feed",
       .dictdx = "and 0" + std::string(kMiB, ' ') + "dog 8",
       .text = text,
       .out = marks},
      // Longer than `dict`: reading stops at its first bytes.
      {.name = "1 MiB run of letters",
       .dictdx = std::string(kMiB, 'z') + " 0\n",
       .rebuilt = true,
       .text = text,
       .out = marks},
      {.name = "a NUL inside an index word ends it",
       .dictdx = std::string("and 0\ncat\0junk 4\n", 17),
       .text = text,
       .out = marks},
      {.name = "carriage returns as the only line ends",
       .dictdx = "and 0\rdog 8\r",
       .text = text,
       .out = marks},
      {.name = "a NUL byte alone",
       .dictdx = std::string(1, '\0'),
       .rebuilt = true,
       .text = text,
       .out = marks},
  };
  run_checker_cases(cases);
}

// --- spellcheck-list ------------------------------------------------------

// One run of spellcheck-list and its whole outcome.
struct ListRun {
  std::vector<std::string> args{};
  std::string input{};  // standard input
  std::string out{};
  std::string err{};
  int status = 0;
};

// Runs of spellcheck-list one after the other in one fresh directory that
// holds `dict` and `files`: a later run meets the index an earlier one left.
struct ListCase {
  std::string name{};
  std::string dict{};
  std::vector<std::pair<std::string, std::string>> files{};
  std::vector<ListRun> runs{};
};

// The index of every 5th word of numbered_words(count), as spellcheck
// would write it.
std::string numbered_index(int count) {
  std::string index;
  char line[48];
  for (int i = 1; i <= count; i += 5) {
    std::snprintf(line, sizeof line, "w%07d %x\n", i, (i - 1) * 9);
    index += line;
  }
  return index;
}

TEST(BadInput, ListDictionaries) {
  const std::string lookups = "w0000001 w0050011 nosuchword\n";
  const std::string unknown = "(standard input):1:19: nosuchword\n";
  const std::vector<ListCase> cases = {
      // Lines, not words, are counted. An index of every 5th word samples
      // apple and ant, so that a lookup of apple by the order would start
      // at ant and miss it: the words are looked up as a set instead, and
      // every run says so.
      {.name = "unsorted: told on every run, looked up as a set",
       .dict = "apple\nbanana\n\nCherry\nbanana2\ncat\nant\nzoo\n",
       .runs = {{.input = "zoo apple\n",
                 .err = "spellcheck-list: dict:5: banana2 sorts before "
                        "Cherry; looked up unsorted (dictsort -u makes it "
                        "sorted)\n"},
                {.input = "apple ant pear\n",
                 .out = "(standard input):1:11: pear\n",
                 .err = "spellcheck-list: dict:5: banana2 sorts before "
                        "Cherry; looked up unsorted (dictsort -u makes it "
                        "sorted)\n",
                 .status = 1},
                {.args = {"--strict"},
                 .input = "apple\n",
                 .err = "spellcheck-list: dict:5: banana2 sorts before "
                        "Cherry; looked up unsorted (dictsort -u makes it "
                        "sorted)\n"}}},
      {.name = "unsorted, named by --dict as given",
       .files = {{"other", "b\na\n"}},
       .runs = {{.args = {"--dict=./other"},
                 .err = "spellcheck-list: ./other:2: a sorts before b; looked "
                        "up unsorted (dictsort -u makes it sorted)\n"}}},
      // spellcheck's table takes 10000 index words of every 5th dictionary
      // word: 50011 words would give 10003. spellcheck-list samples more
      // sparsely, so that its index fits, and says nothing of it.
      {.name = "a dictionary past spellcheck's index: nothing told",
       .dict = numbered_words(50011),
       .runs = {{.input = lookups, .out = unknown, .status = 1},
                {.input = lookups, .out = unknown, .status = 1}}},
      // An index beside it that does not fit the table is passed over and
      // left as it is.
      {.name = "an index beside it too long for the table: passed over",
       .dict = numbered_words(50011),
       .files = {{"dictdx", numbered_index(50011)}},
       .runs = {{.input = lookups, .out = unknown, .status = 1}}},
  };
  for (const ListCase& c : cases) {
    TempDir dir;
    dir.write("dict", c.dict);
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      const ListRun& run = c.runs[i];
      RunOptions options;
      options.cwd = dir.path();
      options.input = run.input;
      // No personal list of accepted words; the cache in the directory.
      options.environment = {"HOME=" + dir.path(), "XDG_CACHE_HOME"};
      const RunResult r = run_program(kList, run.args, options);
      EXPECT_EQ(run.out, r.out) << c.name << " (run " << i + 1 << ")";
      EXPECT_EQ(run.err, r.err) << c.name << " (run " << i + 1 << ")";
      EXPECT_EQ(run.status, r.status) << c.name << " (run " << i + 1 << ")";
    }
    for (const auto& [name, bytes] : c.files) {
      EXPECT_EQ(bytes, dir.read(name)) << c.name << ": " << name;
    }
    if (c.files.empty()) {
      EXPECT_FALSE(dir.exists("dictdx")) << c.name;
    }
  }
}

// --- Pipes, devices and /proc files in place of files -----------------------

// A dictionary or a list that is a FIFO without a writer, a device that
// never ends, or a /proc file whose size reads as 0: every run gives its
// output and ends (each is run under a time limit, `timeout`, whose status
// 124 would show a run that hung), with its message. A device is read up
// to a bound (64 MiB for a list, 128 MiB for a dictionary) and refused
// past it; a FIFO's writer is waited for for a moment, and one that never
// comes leaves it empty; the personal list is a file `#` writes back, so a
// FIFO there is told and left out.
TEST(BadInput, PipesAndDevicesInPlaceOfFiles) {
  const std::string version =
      "@(#) International Ispell Version 3.1.20 (but really spellcheck-list " +
      std::string(PROJECT_VERSION) + ")\n";
  struct Case {
    std::string name;
    std::string program;
    std::vector<std::string> args;  // after `timeout 20 PROGRAM`
    std::string input;
    std::string out;
    std::string err;
    int status;
    bool index;  // an index written (in the cache folder of HOME)
  };
  const std::vector<Case> cases = {
      {"--dict a FIFO",
       kList,
       {"--dict=fifo", "text"},
       "",
       "text:1:1: Linux\n",
       "spellcheck-list: fifo: the dictionary holds no words\n",
       1,
       false},
      {"--dict=/dev/zero",
       kList,
       {"--dict=/dev/zero", "text"},
       "",
       "",
       "spellcheck-list: /dev/zero: File too large\n",
       2,
       false},
      {"SPELLCHECK_DICT=/dev/urandom",
       "/usr/bin/env",
       {"SPELLCHECK_DICT=/dev/urandom", kList, "text"},
       "",
       "",
       "spellcheck-list: /dev/urandom: File too large\n",
       2,
       false},
      {"--dict a /proc file",
       kList,
       {"--dict=/proc/sys/kernel/ostype", "text"},
       "",
       "",
       "",
       0,
       false},
      {"--accept a FIFO",
       kList,
       {"--accept=fifo", "text", "-"},
       "qiuck\n",
       "(standard input):1:1: qiuck\n",
       "",
       1,
       true},
      {"--accept=/dev/zero",
       kList,
       {"--accept=/dev/zero", "text"},
       "",
       "",
       "spellcheck-list: /dev/zero: File too large\n",
       2,
       true},
      {"-p a FIFO",
       kList,
       {"-a", "-p", "fifo"},
       "*qiuck\n#\nLinux\n",
       version + "*\n\n",
       // (Left out without a word in the pipe protocol; the save is told.)
       "spellcheck-list: fifo: personal list not saved: Invalid argument\n",
       0,
       true},
      {"~/.spellcheck-words a FIFO",
       kList,
       {"-a"},
       "Linux\n",
       version + "*\n\n",
       "",
       0,
       true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // SPELLCHECK_DICT is read where there is no ./dict.
    if (c.program == kList) dir.write("dict", "linux\n");
    dir.write("text", "Linux\n");
    mkdir(dir.file("home").c_str(), 0755);
    ASSERT_EQ(0, mkfifo(dir.file("fifo").c_str(), 0600));
    if (c.name[0] == '~') {
      ASSERT_EQ(0, mkfifo(dir.file("home/.spellcheck-words").c_str(), 0600));
    }
    RunOptions options;
    options.cwd = dir.path();
    options.input = c.input;
    options.environment = {"HOME=home", "SPELLCHECK_DICT"};
    std::vector<std::string> args = {"20", c.program};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_program("/usr/bin/timeout", args, options);
    EXPECT_EQ(c.out, r.out) << c.name;
    EXPECT_EQ(c.err, r.err) << c.name;
    EXPECT_EQ(c.status, r.status) << c.name;
    EXPECT_FALSE(dir.exists("dictdx")) << c.name;
    EXPECT_EQ(c.index, dir.exists("home/.cache/spelltools")) << c.name;
  }
  // The checkers, with `dict` a link to a device, a FIFO or a /proc file.
  struct CheckerCase {
    std::string name;
    std::string target;  // of the link `dict`; "" for a FIFO
    std::string out;
    std::string err;  // after the program's name
  };
  const CheckerCase checker_cases[] = {
      {"a device", "/dev/zero", "", ": dict: File too large\n"},
      {"a FIFO", "", "Linux\n*****\n", ""},
      {"a /proc file", "/proc/sys/kernel/ostype", "Linux\n", ""},
  };
  for (const std::string& program : {kSpellcheck, kSmall}) {
    const std::string name = program.substr(program.rfind('/') + 1);
    for (const CheckerCase& c : checker_cases) {
      TempDir dir;
      dir.write("text", "Linux\n");
      if (c.target.empty()) {
        ASSERT_EQ(0, mkfifo(dir.file("dict").c_str(), 0600));
      } else {
        ASSERT_EQ(0, symlink(c.target.c_str(), dir.file("dict").c_str()));
      }
      RunOptions options;
      options.cwd = dir.path();
      const RunResult r =
          run_program("/usr/bin/timeout", {"20", program, "text"}, options);
      EXPECT_EQ(c.out, r.out) << name << ", " << c.name;
      EXPECT_EQ(c.err.empty() ? "" : name + c.err, r.err)
          << name << ", " << c.name;
      EXPECT_EQ(1, r.status) << name << ", " << c.name;
      EXPECT_FALSE(dir.exists("dictdx")) << name << ", " << c.name;
    }
  }
}

// --- The hyphenator ---------------------------------------------------------

struct HyphenateCase {
  std::string name;
  std::string input;
  std::string out;
};

TEST(BadInput, Hyphenate) {
  // Each control byte between two words: white space separates them, a NUL
  // ends the line, every other byte makes one token that is no word.
  std::string controls;
  std::string controls_out;
  for (int c = 0; c < 0x20; ++c) {
    const std::string b(1, static_cast<char>(c));
    controls += "hopelessness" + b + "computer\n";
    if (c == 0) {
      controls_out += "hope-less-ness\n";
    } else if (c >= 0x09 && c <= 0x0D) {
      controls_out += "hope-less-ness\ncom-put-er\n";
    } else {
      controls_out += "hopelessness" + b + "computer\n";
    }
  }
  controls +=
      "Hopelessness\x7f"
      "Computer\n";
  controls_out +=
      "hopelessness\x7f"
      "computer\n";

  std::string high;
  std::string high_out;
  for (int c = 0x80; c <= 0xFF; ++c) {
    const std::string b(1, static_cast<char>(c));
    high += "INFOR" + b + "MATION " + b + "\n";
    high_out += "infor" + b + "mation\n" + b + "\n";
  }

  // Words of 63 to 131 letters, around the edges of 64 positions at which
  // the hyphenator's position masks go on in a further block: -ly after
  // -ly, and a run of consonants with the one cut before its last letter.
  std::string edges;
  std::string edges_out;
  for (int n : {31, 32, 63, 64, 65}) {
    std::string ly = "a";
    std::string ly_out = "a";
    for (int i = 0; i < n; ++i) {
      ly += "ly";
      ly_out += "-ly";
    }
    edges += ly + " ";
    edges_out += ly_out + "\n";
  }
  for (std::size_t k : {62u, 63u, 64u, 127u, 128u}) {
    edges += std::string("a").append(k, 'b').append("a\n");
    edges_out += std::string("a").append(k - 1, 'b').append("-ba\n");
  }

  const std::string x_block(kBlock, 'x');
  const std::string x_short(kBlock - 1, 'x');
  const std::vector<HyphenateCase> cases = {
      {.name = "words around the 64-letter edges of the position masks",
       .input = edges,
       .out = edges_out},
      {.name = "every control byte", .input = controls, .out = controls_out},
      {.name = "every byte from 0x80", .input = high, .out = high_out},
      {.name = "carriage returns as the only line ends",
       .input = "Computer\rabout\r\rRome\r",
       .out = "com-put-er\na-bout\nrome\n"},
      {.name = "a NUL first",
       .input = std::string("\0computer\nabout", 15),
       .out = "a-bout\n"},
      {.name = "a token that fills the first read block",
       .input = x_block + "\ncomputer\n",
       .out = x_block + "\ncom-put-er\n"},
      {.name = "a NUL as the last byte of the first read block",
       .input = x_short + std::string("\0hidden\ncomputer\n", 17),
       .out = x_short + "\ncom-put-er\n"},
      {.name = "a NUL first in the second read block, its line into the third",
       .input = std::string(kBlock, ' ') + std::string("\0hidden words", 13) +
                std::string(kBlock, ' ') + "more\ncomputer",
       .out = "com-put-er\n"},
      {.name = "a word across the end of the first read block",
       .input = std::string(kBlock - 4, ' ') + "computer about\n",
       .out = "com-put-er\na-bout\n"},
  };
  for (const HyphenateCase& c : cases) {
    RunOptions options;
    options.input = c.input;
    RunResult r = run_program(kHyphenate, {}, options);
    EXPECT_TRUE(c.out == r.out) << c.name << ": " << difference(c.out, r.out);
    EXPECT_EQ("", r.err) << c.name;
    EXPECT_EQ(0, r.status) << c.name;
  }
}

}  // namespace
