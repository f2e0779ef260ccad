#include "pair_tables.h"

#include <algorithm>

#include "pair_grids.h"

namespace {

// The best cut of a vowel pair is recorded only when it scores more.
constexpr int kCutThreshold = 160;

// A grid's scores by letter codes. A single-row grid is copied into every
// row, the one of code 0 (the zero byte before a word) included.
constexpr PairScores scores_of(std::string_view grid) {
  PairScores scores = {};
  const int codes = 1 << kPairCodeBits;
  pair_grids::for_each_score(grid, [&](int row, int column, int score) {
    for (int x = 0; x < codes; ++x) {
      const bool single_row = grid == pair_grids::kWordStartGrid;
      if (single_row ? row != 0 : x != row + 1) continue;
      scores[static_cast<std::size_t>(x << kPairCodeBits | (column + 1))] =
          static_cast<std::uint8_t>(score);
    }
  });
  return scores;
}

constexpr std::size_t index_of(char first, char second) {
  return static_cast<std::size_t>((first & kPairCodeMask) << kPairCodeBits |
                                  (second & kPairCodeMask));
}

// Whether every row of `table` holds `score` in the column of `letter`.
constexpr bool column_is(const PairScores& table, char letter, int score) {
  for (char row = 'a'; row <= 'z'; ++row) {
    if (table[index_of(row, letter)] != score) return false;
  }
  return true;
}

}  // namespace

// Defined constexpr so that the checks below run at compile time; the
// declarations in the header give them external linkage.
constexpr PairScores word_start_row = scores_of(pair_grids::kWordStartGrid);
constexpr PairScores second_letter_pairs =
    scores_of(pair_grids::kSecondLetterGrid);
constexpr PairScores before_split_pairs =
    scores_of(pair_grids::kBeforeSplitGrid);
constexpr PairScores across_split_pairs =
    scores_of(pair_grids::kAcrossSplitGrid);
constexpr PairScores after_split_pairs = scores_of(pair_grids::kAfterSplitGrid);

static_assert(column_is(word_start_row, 'w', 0));
static_assert(column_is(second_letter_pairs, 'w', 0));
static_assert(column_is(before_split_pairs, 'w', 0));
static_assert(column_is(across_split_pairs, 'w', 0));
static_assert(column_is(after_split_pairs, 'w', 0));
static_assert(column_is(before_split_pairs, 'x', 15));
// Cells of the grids: the a row of across_split_pairs (1 A 6 ... 2 9), a
// score of 15 in each table, both ends of word_start_row, read after the
// zero byte before a word and after a letter.
static_assert(across_split_pairs[index_of('a', 'a')] == 0x1 &&
              across_split_pairs[index_of('a', 'b')] == 0xA &&
              across_split_pairs[index_of('a', 'y')] == 0x2 &&
              across_split_pairs[index_of('A', 'Z')] == 0x9 &&
              across_split_pairs[index_of('x', 'x')] == 0xF &&
              after_split_pairs[index_of('z', 'h')] == 0xF &&
              before_split_pairs[index_of('q', 'x')] == 0xF &&
              second_letter_pairs[index_of('a', 'x')] == 0xF &&
              word_start_row[index_of('\0', 'a')] == 3 &&
              word_start_row[index_of('t', 'y')] == 2 &&
              word_start_row[index_of('\0', 'z')] == 0);

void split_stem(const PreparedWord& word, WordSpan& span, HyphenList& list) {
  const char* w = word.letters();
  const Position last = span.last;
  Position q = previous_vowel(word, span, span.stem_end + 1);
  if (q == kNoVowel) return;
  span.stem_end = q;
  for (;;) {
    // The pair of successive vowels (p, q).
    const Position p = previous_vowel(word, span, q);
    if (p == kNoVowel) return;
    // k is the letter just before the candidate cut. The bound k < last - 1
    // leaves two letters after every cut, so every factor reads letters of
    // the word; at k = 0 the byte before k is the pad's zero byte, which
    // word_start_row reads like a letter.
    int best = 0;
    Position chosen = 0;
    const Position end = std::min(q, last - 1);
    for (Position k = p; k < end; ++k) {
      const PairScores& left =
          k >= span.first + 2
              ? before_split_pairs
              : (k == span.first + 1 ? second_letter_pairs : word_start_row);
      const int score = pair_score(w[k - 1], w[k], left) *
                        pair_score(w[k], w[k + 1], across_split_pairs) *
                        pair_score(w[k + 1], w[k + 2], after_split_pairs);
      if (score > best) {  // of equal scores the leftmost stays chosen
        best = score;
        chosen = k + 1;
      }
    }
    span.stem_end = p;
    if (best > kCutThreshold) list.append(chosen);
    q = p;
  }
}
