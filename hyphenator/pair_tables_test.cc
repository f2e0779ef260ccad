/*
 * Checks the engine's letter-pair scores, read as pair_score(pair_entry(first, second), table),
 * against the packed tables of the literal model. The first test holds both to scores written out
 * by hand, the second looks at the column of w alone, and the last compares the two cell by cell.
 * Both sides come from the grids in pair_grids.h, so a changed grid digit can pass the full
 * comparison; only scores written out here or in the static assertions can catch it.
 */
#include "hyphenator/pair_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hyphenator/testing/literal_hyphenator.h"

namespace {

// The expected scores are the grid digits in decimal: row c, column k of kBeforeSplitGrid is D, so
// 13. The engine finds it at index 3 * 32 + 11 = 107, field 2. A deliberate change to a grid cell
// listed here needs the same change in its case.
TEST(PairScore, CellsOfEveryTable) {
  // Each table of the engine beside the packed one of the literal model.
  struct Case {
    const char* table_name;
    PairTable table;
    // A view only; the literal model's array holds the scores.
    std::span<const std::uint8_t> packed;
    // Stays a or A for word_start_row, whose grid has a single row.
    char first;
    char second;
    int expected;
  };
  const std::vector<Case> cases = {
      {"word_start_row", PairTable::kWordStartRow, literal::word_start_row, 'a',
       'a', 3},
      {"word_start_row", PairTable::kWordStartRow, literal::word_start_row, 'a',
       'e', 2},
      {"word_start_row", PairTable::kWordStartRow, literal::word_start_row, 'A',
       'Y', 2},
      {"word_start_row", PairTable::kWordStartRow, literal::word_start_row, 'a',
       'b', 0},
      {"second_letter_pairs", PairTable::kSecondLetterPairs,
       literal::second_letter_pairs, 'a', 'b', 5},
      {"second_letter_pairs", PairTable::kSecondLetterPairs,
       literal::second_letter_pairs, 'a', 'x', 15},
      {"second_letter_pairs", PairTable::kSecondLetterPairs,
       literal::second_letter_pairs, 'z', 'a', 10},
      {"second_letter_pairs", PairTable::kSecondLetterPairs,
       literal::second_letter_pairs, 'Y', 'z', 3},
      {"before_split_pairs", PairTable::kBeforeSplitPairs,
       literal::before_split_pairs, 'a', 'f', 12},
      {"before_split_pairs", PairTable::kBeforeSplitPairs,
       literal::before_split_pairs, 'c', 'k', 13},
      {"before_split_pairs", PairTable::kBeforeSplitPairs,
       literal::before_split_pairs, 'w', 'z', 14},
      {"before_split_pairs", PairTable::kBeforeSplitPairs,
       literal::before_split_pairs, 'q', 'x', 15},
      {"before_split_pairs", PairTable::kBeforeSplitPairs,
       literal::before_split_pairs, 'z', 'z', 1},
      {"across_split_pairs", PairTable::kAcrossSplitPairs,
       literal::across_split_pairs, 'o', 'u', 0},
      {"across_split_pairs", PairTable::kAcrossSplitPairs,
       literal::across_split_pairs, 'b', 'b', 14},
      {"across_split_pairs", PairTable::kAcrossSplitPairs,
       literal::across_split_pairs, 'x', 'a', 15},
      {"across_split_pairs", PairTable::kAcrossSplitPairs,
       literal::across_split_pairs, 'x', 'y', 11},
      {"across_split_pairs", PairTable::kAcrossSplitPairs,
       literal::across_split_pairs, 'T', 'h', 0},
      {"across_split_pairs", PairTable::kAcrossSplitPairs,
       literal::across_split_pairs, 'z', 'z', 14},
      {"after_split_pairs", PairTable::kAfterSplitPairs,
       literal::after_split_pairs, 'b', 'e', 8},
      {"after_split_pairs", PairTable::kAfterSplitPairs,
       literal::after_split_pairs, 'q', 'i', 15},
      {"after_split_pairs", PairTable::kAfterSplitPairs,
       literal::after_split_pairs, 'z', 'h', 15},
      {"after_split_pairs", PairTable::kAfterSplitPairs,
       literal::after_split_pairs, 'Z', 'A', 12},
      {"after_split_pairs", PairTable::kAfterSplitPairs,
       literal::after_split_pairs, 'y', 'x', 2},
  };
  // Each case is read twice, so a failure tells which side left the expected score: the message of
  // the packed side begins with "literal".
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, pair_score(pair_entry(c.first, c.second), c.table))
        << c.table_name << " (" << c.first << ", " << c.second << ")";
    EXPECT_EQ(c.expected, literal::pair_score(c.first, c.second, c.packed))
        << "literal " << c.table_name << " (" << c.first << ", " << c.second
        << ")";
  }
}

// The zero column holds for the first letter of the pair being anything from a to z, with w
// second. A row of w may well hold other scores, such as 6 for (w, a) in kAfterSplitGrid.
TEST(PairScore, ColumnWIsZeroEverywhere) {
  const std::vector<PairTable> tables = {
      PairTable::kSecondLetterPairs, PairTable::kBeforeSplitPairs,
      PairTable::kAcrossSplitPairs, PairTable::kAfterSplitPairs};
  for (std::size_t t = 0; t < tables.size(); ++t) {
    for (char row = 'a'; row <= 'z'; ++row) {
      // On failure t is the index in the list above, so 0 means kSecondLetterPairs, not the enum
      // value 0.
      EXPECT_EQ(0, pair_score(pair_entry(row, 'w'), tables[t]))
          << t << " " << row;
    }
  }
  // One row is enough here, as the last test shows that the other rows read the same.
  EXPECT_EQ(0, pair_score(pair_entry('a', 'w'), PairTable::kWordStartRow));
}

TEST(PairScore, EngineTablesHoldThePackedScores) {
  // Every cell of every table, in both cases of both letters; the engine's
  // word_start_row reads the same after any letter and after the zero byte
  // before a word.
  struct Tables {
    PairTable engine;
    std::span<const std::uint8_t> packed;
  };
  // word_start_row is left out because it has one row to compare, not 26; the loop at the end
  // handles it.
  const std::vector<Tables> tables = {
      {PairTable::kSecondLetterPairs, literal::second_letter_pairs},
      {PairTable::kBeforeSplitPairs, literal::before_split_pairs},
      {PairTable::kAcrossSplitPairs, literal::across_split_pairs},
      {PairTable::kAfterSplitPairs, literal::after_split_pairs}};
  for (std::size_t t = 0; t < tables.size(); ++t) {
    for (char x = 'a'; x <= 'z'; ++x) {
      for (char y = 'a'; y <= 'z'; ++y) {
        const int expected = literal::pair_score(x, y, tables[t].packed);
        EXPECT_EQ(expected, pair_score(pair_entry(x, y), tables[t].engine))
            << t << x << y;
        // Subtracting 32 gives the capital in ASCII, 97 to 65 for a. Both keep the low five bits
        // 1, so the index is the same. Pairs of mixed case, such as (T, h), are in the first test.
        EXPECT_EQ(expected, pair_score(pair_entry(static_cast<char>(x - 32),
                                                  static_cast<char>(y - 32)),
                                       tables[t].engine))
            << t << x << y;
      }
    }
  }
  // The score depends on y alone, so one packed value serves for all 27 first bytes. The zero byte
  // has code 0, which puts (0, a) at index 1, a row that no letter reaches.
  for (char y = 'a'; y <= 'z'; ++y) {
    const int expected = literal::pair_score('a', y, literal::word_start_row);
    EXPECT_EQ(expected,
              pair_score(pair_entry('\0', y), PairTable::kWordStartRow))
        << y;
    for (char x = 'a'; x <= 'z'; ++x) {
      EXPECT_EQ(expected,
                pair_score(pair_entry(x, y), PairTable::kWordStartRow))
          << x << y;
    }
  }
}

}  // namespace
