/*
 * Checks the block classifiers against a plain loop that classes one byte at a time. Each block
 * goes to every classifier in the list, and both masks must match the loop's. The blocks are first
 * sliding runs of byte values, then seeded random mixes.
 */
#include "checker/block_masks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "checker/checker_words.h"

namespace {

BlockMasks masks_byte_by_byte(const unsigned char* p) {
  BlockMasks m;
  for (int k = 0; k < 64; ++k) {
    if (is_word_byte(p[k])) m.word |= std::uint64_t{1} << k;
    if (p[k] == '\n') m.line_feed |= std::uint64_t{1} << k;
  }
  return m;
}

TEST(BlockMasksTest, EveryClassifierClassesEveryByteAsTheTable) {
  // Each byte value at each position, then random blocks of bytes near
  // the edges of the classes.
  std::vector<ClassifyBlock> classifiers = {&classify_block_words,
                                            block_classifier()};
  if (avx2_block_classifier() != nullptr) {
    classifiers.push_back(avx2_block_classifier());
  }
  unsigned char block[64];
  for (int c = 0; c < 256; ++c) {
    // The cast wraps at 256, so over all c each position meets each value: c = 250 puts 4 at k =
    // 10.
    for (int k = 0; k < 64; ++k) block[k] = static_cast<unsigned char>(c + k);
    for (ClassifyBlock classify : classifiers) {
      const BlockMasks got = classify(block);
      const BlockMasks want = masks_byte_by_byte(block);
      ASSERT_EQ(want.word, got.word) << c;
      ASSERT_EQ(want.line_feed, got.line_feed) << c;
    }
  }
  std::mt19937 random(3);
  // 0xC1, 0xDA, 0xE1 and 0xFA are A, Z, a and z with the high bit set, which must not count as
  // letters.
  const unsigned char edges[] = {'/',  '0',  '9',  ':',  '@',  'A',  'Z',  '[',
                                 '`',  'a',  'z',  '{',  '\n', '\t', 0x80, 0xC1,
                                 0xDA, 0xE1, 0xFA, 0xFF, 0,    ' '};
  for (int round = 0; round < 2000; ++round) {
    for (unsigned char& b : block) {
      b = random() % 2 ? edges[random() % sizeof edges]
                       : static_cast<unsigned char>(random());
    }
    for (ClassifyBlock classify : classifiers) {
      const BlockMasks got = classify(block);
      const BlockMasks want = masks_byte_by_byte(block);
      ASSERT_EQ(want.word, got.word);
      ASSERT_EQ(want.line_feed, got.line_feed);
    }
  }
}

}  // namespace
