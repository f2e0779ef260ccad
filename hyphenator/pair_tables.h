// The letter-pair scores of the second hyphenation stage (split_stem): five
// built-in tables of 4-bit scores, kept as one entry a letter pair.
#ifndef HYPHENATOR_PAIR_TABLES_H_
#define HYPHENATOR_PAIR_TABLES_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "hyphenator/byte_classes.h"

// One of the five tables: the index of its score in a pair's entry. The
// three tables of the left factor come first, in the order of the letter
// before the cut: the first letter, the second, any later one.
enum class PairTable : std::uint8_t {
  // Left factor of a cut after the word's first letter k: (any, letter k).
  // Every row holds the same scores, so any first letter, or the zero byte
  // before the word, reads them.
  kWordStartRow = 0,
  // Left factor of a cut after the word's second letter: (letter 0,
  // letter 1).
  kSecondLetterPairs = 1,
  // Left factor of a cut after any later letter k: (letter k-1, letter k).
  kBeforeSplitPairs = 2,
  // Across factor of a cut between letters k and k+1.
  kAcrossSplitPairs = 3,
  // Right factor of a cut before letter k+1: (letter k+1, letter k+2).
  kAfterSplitPairs = 4,
};
constexpr int kPairTables = 5;

// The letter-pair scores (0 to 15) of the five tables, derived from the
// readable grids in pair_grids.h: one entry a pair, holding the pair's
// score in each table, so that split_stem reads each pair of the word once.
// The entry of the pair (x, y) stands at index (x & 31) * 32 + (y & 31), so
// that the bytes of letters of either case index it directly (a letter's
// low five bits are 1 to 26).
using PairScores = std::array<std::uint8_t, kPairTables>;
extern const std::array<PairScores, kLetterCodes * kLetterCodes> kPairScores;

// The entry of the pair (first, second): both letters (either case), or
// first the zero byte before the word for PairTable::kWordStartRow.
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

#endif  // HYPHENATOR_PAIR_TABLES_H_
