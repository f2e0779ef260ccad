// Hostile and malformed inputs run through the built programs: very long
// lines and runs, every control byte and every byte from 0x80, carriage
// returns as the only line ends, broken dictionaries and index files, odd
// command lines, and block boundaries of the programs' reads. Every case
// has its exact outcome: standard output, standard error, the exit status
// and, for the checker, the index file left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace {

using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kSmall = SPELLCHECK_SMALL_PATH;
const std::string kHyphenate = HYPHENATE_PATH;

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

std::string lines_of(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += w + "\n";
  return text;
}

// --- The checker ------------------------------------------------------------

struct CheckerCase {
  std::string name;
  std::string program;
  std::string dict;
  std::optional<std::string> dictdx;  // nullopt: none, so it is built
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  std::optional<std::string> dictdx_after = std::nullopt;  // nullopt: as given
  bool twice = false;  // a second run gives the same (loading the index)
};

void run_checker_cases(const std::vector<CheckerCase>& cases) {
  for (const CheckerCase& c : cases) {
    TempDir dir;
    dir.write("dict", c.dict);
    if (c.dictdx) dir.write("dictdx", *c.dictdx);
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    RunOptions options;
    options.cwd = dir.path();
    for (int run = 0; run < (c.twice ? 2 : 1); ++run) {
      RunResult r = run_program(c.program, c.args, options);
      EXPECT_TRUE(c.out == r.out)
          << c.name << " (run " << run + 1 << "): " << difference(c.out, r.out);
      EXPECT_EQ(c.err, r.err) << c.name;
      EXPECT_EQ(1, r.status) << c.name;
      const std::string expected_index =
          c.dictdx_after ? *c.dictdx_after : c.dictdx.value_or("");
      const std::string index = dir.read("dictdx");
      EXPECT_TRUE(expected_index == index)
          << c.name << " dictdx: " << difference(expected_index, index);
    }
  }
}

const std::string kDict = "and\ncat\ndog\n";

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
      {"1 MiB line of known words without a line feed",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", repeat(known_unit, units)}},
       {"text"},
       repeat(known_unit, units),
       "",
       "and 0\n"},
      {"1 MiB line without a line feed: each piece marked on its own",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", repeat(marked_unit, units) + "teh"}},
       {"text"},
       repeat(marked_unit + marked_marks, units) + "teh***",
       "",
       "and 0\n"},
      {"1 MiB run of letters: 99-letter pieces, each unknown",
       kSmall,
       kDict,
       std::nullopt,
       {{"text", std::string(kMiB, 'a')}},
       {"text"},
       repeat(std::string(99, 'a') + std::string(99, '*'), kMiB / 99) +
           std::string(kMiB % 99, 'a') + std::string(kMiB % 99, '*'),
       "",
       "and 0\n"},
      {"every control byte",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", controls}},
       {"text"},
       controls_out,
       "",
       "and 0\n"},
      {"every byte from 0x80 around known words",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", high_known}},
       {"text"},
       high_known,
       "",
       "and 0\n"},
      {"every byte from 0x80 after an unknown word",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", high_marked}},
       {"text"},
       high_marked_out,
       "",
       "and 0\n"},
      {"carriage returns as the only line ends: one piece",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", "teh\rcat\rdog\r"}},
       {"text"},
       "teh\rcat\rdog\r***" + std::string(9, ' '),
       "",
       "and 0\n"},
      {"carriage returns as the only line ends: cut at 99 bytes",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", repeat("cat\r", 30)}},
       {"text"},
       repeat("cat\r", 30),
       "",
       "and 0\n"},
      {"CR LF split by the end of a read block",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", block_cut}},
       {"text"},
       block_cut + "***\r\n",
       "",
       "and 0\n"},
      {"a NUL as the last byte of a read block",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", nul_at_cut}},
       {"text"},
       lines + "teh***teh\n***\n",
       "",
       "and 0\n"},
      {"a 99-byte piece across the end of a read block",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", run_across}},
       {"text"},
       run_prefix + std::string(99, 'a') + std::string(99, '*') +
           std::string(51, 'a') + "\n" + std::string(51, '*') + "\n",
       "",
       "and 0\n"},
      {"a word across the end of a read block",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", word_across}},
       {"text"},
       word_across + "      ***\n",
       "",
       "and 0\n"},
      {"2,000 text files on one command line", kSmall, kDict, std::nullopt,
       many_files, many_names, many_out, "", "and 0\n"},
      {"the same file named twice",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", "Teh cat\n"}},
       {"text", "text"},
       "Teh cat\n***    \nTeh cat\n***    \n",
       "",
       "and 0\n"},
      {"an empty name",
       kSpellcheck,
       kDict,
       std::nullopt,
       {{"text", "teh\n"}},
       {"text", ""},
       "teh\n***\n",
       "Can't open !\n",
       "and 0\n"},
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

  const std::vector<CheckerCase> cases = {
      {"1 MiB run of letters inside dict",
       kSpellcheck,
       "and\n" + long_run + "\ncat\n",
       std::nullopt,
       {{"text", text}},
       {"text"},
       text + "    ***     ***\n",
       "",
       "and 0\n"},
      {"1 MiB run of letters as the first word: built, then loaded",
       kSpellcheck,
       long_run + "\ncat\n",
       std::nullopt,
       {{"text", "cat bbb\n"}},
       {"text"},
       "cat bbb\n    ***\n",
       "",
       long_run + " 0\n",
       true},
      {"1 MiB line without a line feed as dict",
       kSpellcheck,
       one_line,
       std::nullopt,
       {{"text", lookups}},
       {"text"},
       lookups + lookups_marks,
       "",
       index_of(words, 5),
       true},
      {"empty dict",
       kSpellcheck,
       "",
       std::nullopt,
       {{"text", "cat\n"}},
       {"text"},
       "cat\n***\n",
       "",
       "",
       true},
      {"sorted wrongly within a block",
       kSpellcheck,
       "cat\ndog\nand\neel\n",
       std::nullopt,
       {{"text", "and cat dog eel\n"}},
       {"text"},
       "and cat dog eel\n***" + std::string(12, ' ') + "\n",
       "",
       "cat 0\n"},
      // a sorts before the first index entry b, so it is looked for from
      // the start and missed; c and b sort after the last entry a, so they
      // are looked for from there and missed.
      {"sorted wrongly across blocks",
       kSpellcheck,
       "b\nc\nd\ne\nf\na\ng\n",
       std::nullopt,
       {{"text", "a c g b\n"}},
       {"text"},
       "a c g b\n* *   *\n",
       "",
       "b 0\na 9\n"},
      {"other white space between words",
       kSpellcheck,
       "and\x0b"
       "bat\x0c"
       "cat\rdog\teel fox\n",
       std::nullopt,
       {{"text", "bat cat dog eel fox gnu\n"}},
       {"text"},
       "bat cat dog eel fox gnu\n" + std::string(20, ' ') + "***\n",
       "",
       "and 0\nfox 13\n"},
      {"carriage returns as the only line ends",
       kSmall,
       "and\rcat\rdog\r",
       std::nullopt,
       {{"text", "cat dog eel\n"}},
       {"text"},
       "cat dog eel\n        ***\n",
       "",
       "and 0\n"},
      {"every byte from 0x80 as a word",
       kSpellcheck,
       lines_of(high),
       std::nullopt,
       {{"text", "cat and eel\n"}},
       {"text"},
       "cat and eel\n        ***\n",
       "",
       index_of(high, 5),
       true},
  };
  run_checker_cases(cases);
}

TEST(BadInput, CheckerIndexFiles) {
  const std::string text = "and cat dog eel\n";
  const std::string marks = text + "            ***\n";
  const std::vector<CheckerCase> cases = {
      {"1 MiB line without a line feed",
       kSpellcheck,
       kDict,
       "and 0" + std::string(kMiB, ' ') + "dog 8",
       {{"text", text}},
       {"text"},
       marks,
       ""},
      // The word is unknown as an index entry but the lookup still starts
      // at its offset 0 and finds every word.
      {"1 MiB run of letters",
       kSpellcheck,
       kDict,
       std::string(kMiB, 'z') + " 0\n",
       {{"text", text}},
       {"text"},
       marks,
       ""},
      {"a NUL inside an index word ends it",
       kSpellcheck,
       kDict,
       std::string("and 0\ncat\0junk 4\n", 17),
       {{"text", text}},
       {"text"},
       marks,
       ""},
      {"carriage returns as the only line ends",
       kSpellcheck,
       kDict,
       "and 0\rdog 8\r",
       {{"text", text}},
       {"text"},
       marks,
       ""},
      {"a NUL byte alone",
       kSpellcheck,
       kDict,
       std::string(1, '\0'),
       {{"text", text}},
       {"text"},
       marks,
       ""},
  };
  run_checker_cases(cases);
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

  const std::string x_block(kBlock, 'x');
  const std::string x_short(kBlock - 1, 'x');
  const std::vector<HyphenateCase> cases = {
      {"every control byte", controls, controls_out},
      {"every byte from 0x80", high, high_out},
      {"carriage returns as the only line ends", "Computer\rabout\r\rRome\r",
       "com-put-er\na-bout\nrome\n"},
      {"a NUL first", std::string("\0computer\nabout", 15), "a-bout\n"},
      {"a token that fills the first read block", x_block + "\ncomputer\n",
       x_block + "\ncom-put-er\n"},
      {"a NUL as the last byte of the first read block",
       x_short + std::string("\0hidden\ncomputer\n", 17),
       x_short + "\ncom-put-er\n"},
      {"a NUL first in the second read block, its line into the third",
       std::string(kBlock, ' ') + std::string("\0hidden words", 13) +
           std::string(kBlock, ' ') + "more\ncomputer",
       "com-put-er\n"},
      {"a word across the end of the first read block",
       std::string(kBlock - 4, ' ') + "computer about\n",
       "com-put-er\na-bout\n"},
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
