/*
 * Checks scan_chunk against a byte-at-a-time model built from byte_class: the masks of white space
 * and letters, and the bytes it rewrites in place.
 */
#include "hyphenator/block_scan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every byte value in every place of a chunk, among neighbours of every
// class, is classed and rewritten as the byte classes say.
TEST(ScanChunk, EveryByteInEveryPlace) {
  const char neighbours[] = {'a', 'Q', ' ', '\0', '\xC3', '-'};
  for (char around : neighbours) {
    for (int c = 0; c < 256; ++c) {
      for (std::size_t at = 0; at < kChunk; ++at) {
        char bytes[kChunk];
        std::memset(bytes, around, sizeof bytes);
        bytes[at] = static_cast<char>(c);
        char expected[kChunk];
        std::uint64_t white = 0;
        std::uint64_t letters = 0;
        for (std::size_t j = 0; j < kChunk; ++j) {
          const std::uint8_t k = byte_class(bytes[j]);
          if ((k & kWhiteClass) != 0) white |= std::uint64_t{1} << j;
          if ((k & kLetterClass) != 0) letters |= std::uint64_t{1} << j;
          // A white byte becomes a line feed; an upper-case letter gains its class bit, so 'Q'
          // (0x51) becomes 'q' (0x71), and other bytes gain 0.
          expected[j] = (k & kWhiteClass) != 0
                            ? '\n'
                            : static_cast<char>(bytes[j] + (k & kUpperClass));
        }
        // The model has to be complete by now, because scan_chunk overwrites the bytes it is
        // computed from.
        const ChunkMasks m = scan_chunk(bytes);
        ASSERT_EQ(white, m.white) << "byte " << c << " at " << at;
        ASSERT_EQ(letters, m.letters) << "byte " << c << " at " << at;
        ASSERT_EQ(0, std::memcmp(expected, bytes, kChunk))
            << "byte " << c << " at " << at;
      }
    }
  }
}

}  // namespace
