// The second hyphenation stage: split_stem places at most one hyphen between
// each two successive vowels of the stem that strip_suffixes left, at the
// cut that scores best by three letter-pair scores read from five built-in
// score tables.
#ifndef HYPHENATOR_PAIR_TABLES_H_
#define HYPHENATOR_PAIR_TABLES_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "word_state.h"

// A table of letter-pair scores (0 to 15), one byte a score, derived from
// the readable grids in pair_grids.h. The score of the pair (x, y) stands
// at index (x & 31) * 32 + (y & 31), so that the bytes of letters of either
// case index it directly (a letter's low five bits are 1 to 26).
constexpr int kPairCodeBits = 5;
constexpr unsigned kPairCodeMask = (1u << kPairCodeBits) - 1;
using PairScores = std::array<std::uint8_t, 1u << (2 * kPairCodeBits)>;

// Left factor of a cut after the word's first letter k: indexed by letter k
// as the second letter of a pair. Every row holds the same scores, so any
// first letter, or the zero byte before the word, reads them.
extern const PairScores word_start_row;
// Left factor of a cut after the word's second letter: (letter 0, letter 1).
extern const PairScores second_letter_pairs;
// Left factor of a cut after any later letter k: (letter k-1, letter k).
extern const PairScores before_split_pairs;
// Across factor of a cut between letters k and k+1.
extern const PairScores across_split_pairs;
// Right factor of a cut before letter k+1: (letter k+1, letter k+2).
extern const PairScores after_split_pairs;

// Returns the score, 0 to 15, of the pair (first, second) in `table`.
// REQUIRES: both are ASCII letters (either case), or first is the zero
// byte before the word for word_start_row.
inline int pair_score(char first, char second, const PairScores& table) {
  return table[(static_cast<unsigned char>(first) & kPairCodeMask)
                   << kPairCodeBits |
               (static_cast<unsigned char>(second) & kPairCodeMask)];
}

// Hyphenates the stem word[first..stem_end]: takes its successive vowel
// pairs from right to left and appends, for each, the best-scoring cut
// between them when it scores more than 160. Leaves stem_end on the word's
// first vowel, or unchanged when the stem has no vowel.
// REQUIRES: word.letters()[first..last] are letters, at least 5 of them;
// first - 1 <= stem_end <= last.
void split_stem(const PreparedWord& word, WordSpan& span, HyphenList& list);

#endif  // HYPHENATOR_PAIR_TABLES_H_
