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

// The letter-pair scores (0 to 15) of the five tables, derived from the
// readable grids in pair_grids.h: one entry a pair, holding the pair's
// score in each table, so that split_stem reads each pair of the word once.
// The entry of the pair (x, y) stands at index (x & 31) * 32 + (y & 31), so
// that the bytes of letters of either case index it directly (a letter's
// low five bits are 1 to 26).
// One of the five tables: the index of its score in a pair's entry. The
// three tables of the left factor come first, in the order of the letter
// before the cut: the first letter, the second, any later one.
using PairTable = int;
// Left factor of a cut after the word's first letter k: (any, letter k).
// Every row holds the same scores, so any first letter, or the zero byte
// before the word, reads them.
inline constexpr PairTable word_start_row = 0;
// Left factor of a cut after the word's second letter: (letter 0, letter 1).
inline constexpr PairTable second_letter_pairs = 1;
// Left factor of a cut after any later letter k: (letter k-1, letter k).
inline constexpr PairTable before_split_pairs = 2;
// Across factor of a cut between letters k and k+1.
inline constexpr PairTable across_split_pairs = 3;
// Right factor of a cut before letter k+1: (letter k+1, letter k+2).
inline constexpr PairTable after_split_pairs = 4;
constexpr int kPairTables = 5;

// The scores of one pair, by table.
using PairScores = std::array<std::uint8_t, kPairTables>;
extern const std::array<PairScores, kLetterCodes * kLetterCodes> kPairScores;

// The entry of the pair (first, second): both letters (either case), or
// first the zero byte before the word for word_start_row.
inline const PairScores& pair_entry(char first, char second) {
  return kPairScores[(static_cast<unsigned char>(first) & kLetterCodeMask)
                         << kLetterCodeBits |
                     (static_cast<unsigned char>(second) & kLetterCodeMask)];
}

// Returns the score, 0 to 15, in `table` of the pair whose entry is
// `entry`: pair_score(pair_entry(first, second), table) is the score of
// (first, second). Letters of either case give the same entry.
inline int pair_score(const PairScores& entry, PairTable table) {
  return entry[static_cast<std::size_t>(table)];
}

// Hyphenates the stem word[first..stem_end]: takes its successive vowel
// pairs from right to left and appends, for each, the best-scoring cut
// between them when it scores more than 160. Leaves stem_end on the word's
// first vowel, or unchanged when the stem has no vowel.
// REQUIRES: word.letters()[first..last] are letters, at least 5 of them;
// first - 1 <= stem_end <= last.
void split_stem(const PreparedWord& word, WordSpan& span, HyphenList& list);

#endif  // HYPHENATOR_PAIR_TABLES_H_
