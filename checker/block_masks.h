// A text's bytes classed 64 at a time into bit masks: the checker's word
// bytes (ASCII letters and digits) and the line feeds, bit k for byte k,
// so that a scanner finds words and lines by bit operations instead of a
// look at each byte. With AVX2 where the processor has it (asked once, at
// run time), eight bytes at a time in a 64-bit word otherwise.
#ifndef CHECKER_BLOCK_MASKS_H_
#define CHECKER_BLOCK_MASKS_H_

#include <cstddef>
#include <cstdint>

struct BlockMasks {
  std::uint64_t word = 0;
  std::uint64_t line_feed = 0;
};

// Classes the 64 bytes at `p`.
using ClassifyBlock = BlockMasks (*)(const unsigned char* p);

// The classifier for this processor, chosen on the first call.
ClassifyBlock block_classifier();
// The one of 64-bit words, for any processor (and the tests).
BlockMasks classify_block_words(const unsigned char* p);
// The AVX2 one, or nullptr where the processor or the build has none.
ClassifyBlock avx2_block_classifier();

#endif  // CHECKER_BLOCK_MASKS_H_
