#include "pair_tables.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "literal_hyphenator.h"

namespace {

TEST(PairScore, CellsOfEveryTable) {
  // Each table of the engine beside the packed one of the literal model.
  struct Case {
    const char* table_name;
    PairTable table;
    std::span<const std::uint8_t> packed;
    char first;
    char second;
    int expected;
  };
  const std::vector<Case> cases = {
      {"word_start_row", word_start_row, literal::word_start_row, 'a', 'a', 3},
      {"word_start_row", word_start_row, literal::word_start_row, 'a', 'e', 2},
      {"word_start_row", word_start_row, literal::word_start_row, 'A', 'Y', 2},
      {"word_start_row", word_start_row, literal::word_start_row, 'a', 'b', 0},
      {"second_letter_pairs", second_letter_pairs, literal::second_letter_pairs,
       'a', 'b', 5},
      {"second_letter_pairs", second_letter_pairs, literal::second_letter_pairs,
       'a', 'x', 15},
      {"second_letter_pairs", second_letter_pairs, literal::second_letter_pairs,
       'z', 'a', 10},
      {"second_letter_pairs", second_letter_pairs, literal::second_letter_pairs,
       'Y', 'z', 3},
      {"before_split_pairs", before_split_pairs, literal::before_split_pairs,
       'a', 'f', 12},
      {"before_split_pairs", before_split_pairs, literal::before_split_pairs,
       'c', 'k', 13},
      {"before_split_pairs", before_split_pairs, literal::before_split_pairs,
       'w', 'z', 14},
      {"before_split_pairs", before_split_pairs, literal::before_split_pairs,
       'q', 'x', 15},
      {"before_split_pairs", before_split_pairs, literal::before_split_pairs,
       'z', 'z', 1},
      {"across_split_pairs", across_split_pairs, literal::across_split_pairs,
       'o', 'u', 0},
      {"across_split_pairs", across_split_pairs, literal::across_split_pairs,
       'b', 'b', 14},
      {"across_split_pairs", across_split_pairs, literal::across_split_pairs,
       'x', 'a', 15},
      {"across_split_pairs", across_split_pairs, literal::across_split_pairs,
       'x', 'y', 11},
      {"across_split_pairs", across_split_pairs, literal::across_split_pairs,
       'T', 'h', 0},
      {"across_split_pairs", across_split_pairs, literal::across_split_pairs,
       'z', 'z', 14},
      {"after_split_pairs", after_split_pairs, literal::after_split_pairs, 'b',
       'e', 8},
      {"after_split_pairs", after_split_pairs, literal::after_split_pairs, 'q',
       'i', 15},
      {"after_split_pairs", after_split_pairs, literal::after_split_pairs, 'z',
       'h', 15},
      {"after_split_pairs", after_split_pairs, literal::after_split_pairs, 'Z',
       'A', 12},
      {"after_split_pairs", after_split_pairs, literal::after_split_pairs, 'y',
       'x', 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, pair_score(pair_entry(c.first, c.second), c.table))
        << c.table_name << " (" << c.first << ", " << c.second << ")";
    EXPECT_EQ(c.expected, literal::pair_score(c.first, c.second, c.packed))
        << "literal " << c.table_name << " (" << c.first << ", " << c.second
        << ")";
  }
}

TEST(PairScore, ColumnWIsZeroEverywhere) {
  const std::vector<PairTable> tables = {second_letter_pairs,
                                         before_split_pairs, across_split_pairs,
                                         after_split_pairs};
  for (std::size_t t = 0; t < tables.size(); ++t) {
    for (char row = 'a'; row <= 'z'; ++row) {
      EXPECT_EQ(0, pair_score(pair_entry(row, 'w'), tables[t]))
          << t << " " << row;
    }
  }
  EXPECT_EQ(0, pair_score(pair_entry('a', 'w'), word_start_row));
}

TEST(PairScore, EngineTablesHoldThePackedScores) {
  // Every cell of every table, in both cases of both letters; the engine's
  // word_start_row reads the same after any letter and after the zero byte
  // before a word.
  struct Tables {
    PairTable engine;
    std::span<const std::uint8_t> packed;
  };
  const std::vector<Tables> tables = {
      {second_letter_pairs, literal::second_letter_pairs},
      {before_split_pairs, literal::before_split_pairs},
      {across_split_pairs, literal::across_split_pairs},
      {after_split_pairs, literal::after_split_pairs}};
  for (std::size_t t = 0; t < tables.size(); ++t) {
    for (char x = 'a'; x <= 'z'; ++x) {
      for (char y = 'a'; y <= 'z'; ++y) {
        const int expected = literal::pair_score(x, y, tables[t].packed);
        EXPECT_EQ(expected, pair_score(pair_entry(x, y), tables[t].engine))
            << t << x << y;
        EXPECT_EQ(expected, pair_score(pair_entry(static_cast<char>(x - 32),
                                                  static_cast<char>(y - 32)),
                                       tables[t].engine))
            << t << x << y;
      }
    }
  }
  for (char y = 'a'; y <= 'z'; ++y) {
    const int expected = literal::pair_score('a', y, literal::word_start_row);
    EXPECT_EQ(expected, pair_score(pair_entry('\0', y), word_start_row)) << y;
    for (char x = 'a'; x <= 'z'; ++x) {
      EXPECT_EQ(expected, pair_score(pair_entry(x, y), word_start_row))
          << x << y;
    }
  }
}

struct SplitResult {
  std::vector<std::size_t> appended;  // in the order of appending
  Position stem_end;
};

// Runs the engine's split_stem on `word` with the stem ending at
// `stem_end` (the last letter when -2); the positions in descending order,
// the order in which they are appended.
SplitResult Split(const std::string& word, Position stem_end = -2) {
  const Position last = static_cast<Position>(word.size()) - 1;
  WordSpan span{0, last, stem_end == -2 ? last : stem_end};
  PreparedWord prepared;
  HyphenList list;
  EXPECT_TRUE(prepared.prepare(word) && list.reset(word.size()));
  split_stem(prepared, span, list);
  SplitResult result{{}, span.stem_end};
  list.for_each([&](Position p) {
    result.appended.insert(result.appended.begin(),
                           static_cast<std::size_t>(p));
  });
  return result;
}

// The same with the literal model, positions in the order appended.
SplitResult LiteralSplit(const std::string& word, Position stem_end = -2) {
  const Position last = static_cast<Position>(word.size()) - 1;
  WordSpan span{0, last, stem_end == -2 ? last : stem_end};
  literal::HyphenList list;
  list.reset();
  literal::split_stem(word, span, list);
  return {list.appended(), span.stem_end};
}

TEST(SplitStem, PositionsAndStemEnd) {
  struct Case {
    std::string word;
    Position stem_end;  // on entry; -2: the last letter
    std::vector<std::size_t> appended;
    Position final_stem_end;
  };
  const std::vector<Case> cases = {
      {"abbey", -2, {2}, 0},        // 560 from second_letter_pairs
      {"about", -2, {1}, 0},        // 210 from word_start_row
      {"table", -2, {2}, 1},        // ta-ble 360 beats tab-le 120
      {"computer", -2, {5, 3}, 1},  // com-pu-ter, right to left
      {"rafter", -2, {3}, 1},       // ties: the leftmost cut stays
      {"useful", -2, {}, 0},        // exactly 160 is not enough
      {"monkey", -2, {}, 1},        // best 144
      {"banana", -2, {}, 1},        // best 80 and 72
      {"ABBEY", -2, {2}, 0},       {"AbOuT", -2, {1}, 0},
      {"CoMpUtEr", -2, {5, 3}, 1}, {"RAFTER", -2, {3}, 1},
      {"bcdfghjk", -2, {}, 7},     // no vowel: stem end unchanged
      {"abcde", -1, {}, -1},       // stem end before the word
      {"strength", -2, {}, 3},     // one vowel: stem end moves onto it
      {"information", 4, {2}, 0},  // the stem that -tion and -ma left
      {"hopelessness", 2, {}, 1},  // hop: one vowel
      {"strengths", 3, {}, 3},     // stem "stre": one vowel at 3
  };
  for (const Case& c : cases) {
    for (auto split : {Split, LiteralSplit}) {
      SplitResult got = split(c.word, c.stem_end);
      EXPECT_EQ(c.appended, got.appended) << c.word;
      EXPECT_EQ(c.final_stem_end, got.stem_end) << c.word;
    }
  }
}

TEST(SplitStem, NeverCutsBeforeTheLastLetterOrAcrossDigraphs) {
  // Words whose best cuts would fall between t-h, c-h, s-h, p-h or g-h, or
  // before the last letter.
  const std::vector<std::string> words = {"either", "father", "mother",
                                          "bishop", "orphan", "aghast",
                                          "archer", "idea",   "radio"};
  for (const std::string& word : words) {
    SplitResult got = Split(word);
    for (std::size_t p : got.appended) {
      EXPECT_LT(p, word.size() - 1) << word;
      char before = word[p - 1];
      EXPECT_FALSE(word[p] == 'h' &&
                   std::string("tcspg").find(before) != std::string::npos)
          << word << " cut at " << p;
    }
  }
}

}  // namespace
