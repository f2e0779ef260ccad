// The typed word's letters as bit masks, and the edit distance and common
// subsequence they give a column or row of the table at a time.
#ifndef SUGGEST_LETTER_MASKS_H_
#define SUGGEST_LETTER_MASKS_H_

#include <cstdint>
#include <string_view>

// The bits set in x, counted in a few instructions (std::popcount is a
// call on targets built without an instruction for it).
inline int count_bits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// The typed word's letters as bit masks, for unit_distance: bit j of
// masks[c] is set when letter j of the word is c.
struct PatternMasks {
  std::uint64_t masks[256];
  int size;
};

void make_masks(std::string_view folded, PatternMasks* p);

// edit_distance between the word of `p` and `word`, a column of the edit
// table at a time as bits (the bit-parallel computation of Myers, with
// Hyyro's swap of adjacent letters).
// REQUIRES: the word of `p` is at most 63 bytes.
int unit_distance(const PatternMasks& p, std::string_view word);

// The length of the longest common subsequence of the word of `p` and
// `word`, a row at a time as bits (the bit-parallel computation of Allison
// and Dix).
int common_length(const PatternMasks& p, std::string_view word);

#endif  // SUGGEST_LETTER_MASKS_H_
