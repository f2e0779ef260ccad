#include "hyphenator/pair_tables.h"

#include <algorithm>

#include "hyphenator/pair_grids.h"

namespace {

using ScoreTable = std::array<PairScores, kLetterCodes * kLetterCodes>;

// Puts a grid's scores into the field `table` of every entry. A single-row
// grid is copied into every row, the one of code 0 (the zero byte before a
// word) included.
constexpr void add_grid(ScoreTable& scores, std::string_view grid,
                        PairTable table, bool single_row) {
  pair_grids::for_each_score(grid, [&](int row, int column, int score) {
    for (int x = 0; x < kLetterCodes; ++x) {
      if (single_row ? row != 0 : x != row + 1) continue;
      scores[static_cast<std::size_t>(x << kLetterCodeBits | (column + 1))]
            [static_cast<std::size_t>(table)] =
                static_cast<std::uint8_t>(score);
    }
  });
}

constexpr ScoreTable make_scores() {
  ScoreTable scores = {};
  add_grid(scores, pair_grids::kWordStartGrid, PairTable::kWordStartRow, true);
  add_grid(scores, pair_grids::kSecondLetterGrid, PairTable::kSecondLetterPairs,
           false);
  add_grid(scores, pair_grids::kBeforeSplitGrid, PairTable::kBeforeSplitPairs,
           false);
  add_grid(scores, pair_grids::kAcrossSplitGrid, PairTable::kAcrossSplitPairs,
           false);
  add_grid(scores, pair_grids::kAfterSplitGrid, PairTable::kAfterSplitPairs,
           false);
  return scores;
}

constexpr std::size_t index_of(char first, char second) {
  return static_cast<std::size_t>((first & kLetterCodeMask) << kLetterCodeBits |
                                  (second & kLetterCodeMask));
}

}  // namespace

// Defined constexpr so that the checks below run at compile time; the
// declaration in the header gives it external linkage.
constexpr ScoreTable kPairScores = make_scores();

namespace {

// Whether every row holds `score` in the column of `letter` of `table`.
constexpr bool column_is(PairTable table, char letter, int score) {
  for (char row = 'a'; row <= 'z'; ++row) {
    if (kPairScores[index_of(row, letter)][static_cast<std::size_t>(table)] !=
        score) {
      return false;
    }
  }
  return true;
}

constexpr int score(char first, char second, PairTable table) {
  return kPairScores[index_of(first, second)][static_cast<std::size_t>(table)];
}

static_assert(column_is(PairTable::kWordStartRow, 'w', 0));
static_assert(column_is(PairTable::kSecondLetterPairs, 'w', 0));
static_assert(column_is(PairTable::kBeforeSplitPairs, 'w', 0));
static_assert(column_is(PairTable::kAcrossSplitPairs, 'w', 0));
static_assert(column_is(PairTable::kAfterSplitPairs, 'w', 0));
static_assert(column_is(PairTable::kBeforeSplitPairs, 'x', 15));
// Cells of the grids: the a row of across_split_pairs (1 A 6 ... 2 9), a
// score of 15 in each table, both ends of word_start_row, read after the
// zero byte before a word and after a letter.
static_assert(score('a', 'a', PairTable::kAcrossSplitPairs) == 0x1 &&
              score('a', 'b', PairTable::kAcrossSplitPairs) == 0xA &&
              score('a', 'y', PairTable::kAcrossSplitPairs) == 0x2 &&
              score('A', 'Z', PairTable::kAcrossSplitPairs) == 0x9 &&
              score('x', 'x', PairTable::kAcrossSplitPairs) == 0xF &&
              score('z', 'h', PairTable::kAfterSplitPairs) == 0xF &&
              score('q', 'x', PairTable::kBeforeSplitPairs) == 0xF &&
              score('a', 'x', PairTable::kSecondLetterPairs) == 0xF &&
              score('\0', 'a', PairTable::kWordStartRow) == 3 &&
              score('t', 'y', PairTable::kWordStartRow) == 2 &&
              score('\0', 'z', PairTable::kWordStartRow) == 0);

}  // namespace
