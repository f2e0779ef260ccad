// The second hyphenation stage: split_stem places at most one hyphen between
// each two successive vowels of the stem that strip_suffixes left, at the
// cut that scores best by three letter-pair scores read from five built-in
// PairTables.
#ifndef HYPHENATOR_PAIR_TABLES_H_
#define HYPHENATOR_PAIR_TABLES_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "hyphenate_driver.h"

// The PairTable format. DO NOT CHANGE: the tables are packed in it.
// 26 rows (the first letter of a pair, a-z) by 26 columns (the second
// letter) of 4-bit scores, packed two to a byte, 13 bytes a row: the score
// of row r, column c (from 0 for a) is in byte 13 * r + c / 2, in the high
// four bits for an even c and in the low four bits for an odd c.
constexpr int kPairRowBytes = 13;
using PairTable = std::array<std::uint8_t, 26 * kPairRowBytes>;
// A single row in the PairTable layout; pair_score reads it as row a.
using PairRow = std::array<std::uint8_t, kPairRowBytes>;

// Left factor of a cut after the word's first letter k: indexed by letter k
// (as the second letter of the pair (a, k)).
extern const PairRow word_start_row;
// Left factor of a cut after the word's second letter: (letter 0, letter 1).
extern const PairTable second_letter_pairs;
// Left factor of a cut after any later letter k: (letter k-1, letter k).
extern const PairTable before_split_pairs;
// Across factor of a cut between letters k and k+1.
extern const PairTable across_split_pairs;
// Right factor of a cut before letter k+1: (letter k+1, letter k+2).
extern const PairTable after_split_pairs;

// Returns the score, 0 to 15, of the pair (first, second) in `table`.
// REQUIRES: both are ASCII letters (either case); `table` is one of the five
// tables, and first is 'a' or 'A' for word_start_row.
int pair_score(char first, char second, std::span<const std::uint8_t> table);

// Hyphenates the stem word[first..stem_end]: takes its successive vowel
// pairs from right to left and appends, for each, the best-scoring cut
// between them when it scores more than 160. Leaves stem_end on the word's
// first vowel, or unchanged when the stem has no vowel.
// REQUIRES: word[first..last] are letters, at least 5 of them.
void split_stem(std::string_view word, WordSpan& span, HyphenList& list);

// split_stem on a prepared short word with the stem ending at `stem_end`
// (from -1 to word.last): adds the positions that split_stem would append to
// `hyphens` and returns the stem_end that it would leave. The scores are
// read from unpacked copies of the tables, one byte a score.
Position split_short_stem(const ShortWord& word, Position stem_end,
                          std::uint64_t& hyphens);

#endif  // HYPHENATOR_PAIR_TABLES_H_
