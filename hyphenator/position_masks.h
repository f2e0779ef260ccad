// Positions in a token, and sets of them as bit masks kept in blocks of 64
// bits: position p is bit p % 64 of block p / 64. The prepared word keeps
// its vowels so and the hyphen list its positions.
#ifndef HYPHENATOR_POSITION_MASKS_H_
#define HYPHENATOR_POSITION_MASKS_H_

#include <cstddef>

// A position in the current token, counted from 0 at its first byte. Signed,
// because the stem end may come to rest one before the word.
using Position = std::ptrdiff_t;

// Positions a mask block holds.
constexpr int kBlockBits = 64;
constexpr int kBlockShift = 6;
static_assert(kBlockBits == 1 << kBlockShift);

// The number of mask blocks for positions 0 to size - 1.
constexpr std::size_t mask_blocks(std::size_t size) {
  return (size + kBlockBits - 1) / kBlockBits;
}

#endif  // HYPHENATOR_POSITION_MASKS_H_
