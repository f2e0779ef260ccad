#include "pair_tables.h"

#include <algorithm>

#include "pair_grids.h"

namespace {

// The best cut of a vowel pair is recorded only when it scores more.
constexpr int kCutThreshold = 160;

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
  add_grid(scores, pair_grids::kWordStartGrid, word_start_row, true);
  add_grid(scores, pair_grids::kSecondLetterGrid, second_letter_pairs, false);
  add_grid(scores, pair_grids::kBeforeSplitGrid, before_split_pairs, false);
  add_grid(scores, pair_grids::kAcrossSplitGrid, across_split_pairs, false);
  add_grid(scores, pair_grids::kAfterSplitGrid, after_split_pairs, false);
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

static_assert(word_start_row == 0 && second_letter_pairs == 1 &&
                  before_split_pairs == 2,
              "split_stem picks the left factor's table by the letter's place");
static_assert(column_is(word_start_row, 'w', 0));
static_assert(column_is(second_letter_pairs, 'w', 0));
static_assert(column_is(before_split_pairs, 'w', 0));
static_assert(column_is(across_split_pairs, 'w', 0));
static_assert(column_is(after_split_pairs, 'w', 0));
static_assert(column_is(before_split_pairs, 'x', 15));
// Cells of the grids: the a row of across_split_pairs (1 A 6 ... 2 9), a
// score of 15 in each table, both ends of word_start_row, read after the
// zero byte before a word and after a letter.
static_assert(score('a', 'a', across_split_pairs) == 0x1 &&
              score('a', 'b', across_split_pairs) == 0xA &&
              score('a', 'y', across_split_pairs) == 0x2 &&
              score('A', 'Z', across_split_pairs) == 0x9 &&
              score('x', 'x', across_split_pairs) == 0xF &&
              score('z', 'h', after_split_pairs) == 0xF &&
              score('q', 'x', before_split_pairs) == 0xF &&
              score('a', 'x', second_letter_pairs) == 0xF &&
              score('\0', 'a', word_start_row) == 3 &&
              score('t', 'y', word_start_row) == 2 &&
              score('\0', 'z', word_start_row) == 0);

}  // namespace

void split_stem(const PreparedWord& word, WordSpan& span, HyphenList& list) {
  const char* w = word.letters();
  // The pairs of successive vowels (p, q) from the stem end leftwards: the
  // walk gives previous_vowel of the vowel it gave last.
  VowelWalk vowels(word, span.stem_end + 1);
  const Position q = vowels.previous_vowel();
  if (q == kNoVowel) return;
  span.stem_end = q;
  if (vowels.previous_vowel() == kNoVowel) return;
  // The pairs end at the word's first vowel, which the stem end comes to.
  const std::uint64_t* vowel_blocks = word.vowels();
  std::size_t block = 0;
  while (vowel_blocks[block] == 0) ++block;
  const Position first_vowel = static_cast<Position>(block) * kBlockBits +
                               std::countr_zero(vowel_blocks[block]);
  span.stem_end = first_vowel;
  // k is the letter just before a candidate cut; the candidates of the pair
  // (p, q) are k = p to min(q, last - 1) - 1, taken here from the right.
  // The bound k < last - 1 leaves two letters after every cut, so every
  // factor reads letters of the word; at k = 0 the byte before k is the
  // pad's zero byte, which word_start_row reads like a letter. The pairs
  // lie side by side, so one walk leftwards from the last pair to the
  // first vowel serves them all: a pair's candidates end at its left
  // vowel p, the only vowel among them, where its best cut is decided.
  // Each pair's entry is read once: the entry of (k - 1, k) gives the left
  // factor of the cut after k and the across factor of the cut after
  // k - 1. The walk takes no branch that depends on the letters.
  Position k = std::min(q, span.last - 1) - 1;
  const PairScores* after = &pair_entry(w[k + 1], w[k + 2]);
  const PairScores* across = &pair_entry(w[k], w[k + 1]);
  int best = 0;
  Position chosen = 0;
  // Scores the cut after k, with the left factor read from `left_table`.
  const auto consider = [&](PairTable left_table) {
    const PairScores* before = &pair_entry(w[k - 1], w[k]);
    const int score = pair_score(*before, left_table) *
                      pair_score(*across, across_split_pairs) *
                      pair_score(*after, after_split_pairs);
    // Of equal scores the leftmost is chosen: the walk goes leftwards.
    const bool better = score >= best;
    best = better ? score : best;
    chosen = better ? k + 1 : chosen;
    after = across;
    across = before;
    // At the pair's left vowel: its best cut is recorded when it scores
    // more than the threshold, and the next pair starts.
    const bool pair_ends =
        ((vowel_blocks[static_cast<std::size_t>(k) >> kBlockShift] >>
          (k % kBlockBits)) &
         1) != 0;
    list.append_if(pair_ends && best > kCutThreshold, chosen);
    best = pair_ends ? 0 : best;
  };
  // The left factor's table follows from k: 0, 1, then 2 from k = 2 on;
  // the cuts from k = 2 on are taken first, with the table fixed.
  const Position later_from =
      std::max<Position>(first_vowel, span.first + before_split_pairs);
  for (; k >= later_from; --k) consider(before_split_pairs);
  for (; k >= first_vowel; --k) {
    consider(static_cast<PairTable>(
        std::min<Position>(k - span.first, before_split_pairs)));
  }
}
