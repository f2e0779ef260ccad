// The input block 64 bytes at a time: which bytes are white space and
// which are letters, one bit a byte (bit j for the byte at j); and the same
// bytes rewritten in place into what they become on output, letters lowered and
// white space a line feed. With SSE2 (every x86-64) sixteen bytes are classed
// at once; elsewhere the byte classes are read one byte at a time.
#ifndef HYPHENATOR_BLOCK_SCAN_H_
#define HYPHENATOR_BLOCK_SCAN_H_

#include <cstddef>
#include <cstdint>

#include "hyphenator/byte_classes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr std::size_t kChunk = 64;

struct ChunkMasks {
  std::uint64_t white = 0;
  std::uint64_t letters = 0;
};

// Classes the 64 bytes at `bytes` and rewrites them in place: A-Z lowered,
// white space (0x09-0x0D and the space) a line feed; other bytes, zero
// bytes included, stay as they are.
inline ChunkMasks scan_chunk(char* bytes) {
  ChunkMasks m;
#if defined(__SSE2__)
  // An unsigned range test as one signed compare: x - lo, with its top bit
  // flipped, is below lo - lo + (hi - lo + 1) - 0x80.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i nine = _mm_set1_epi8(0x09);
  const __m128i white_top = _mm_set1_epi8(static_cast<char>(0x80 + 5));
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i upper_a = _mm_set1_epi8('A');
  const __m128i lower_a = _mm_set1_epi8('a');
  const __m128i letter_top = _mm_set1_epi8(static_cast<char>(0x80 + 26));
  const __m128i case_bit = _mm_set1_epi8(0x20);
  const __m128i feed = _mm_set1_epi8('\n');
  for (std::size_t i = 0; i < kChunk; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i controls =
        _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(x, nine), flip), white_top);
    const __m128i white = _mm_or_si128(controls, _mm_cmpeq_epi8(x, space));
    const __m128i upper = _mm_cmplt_epi8(
        _mm_xor_si128(_mm_sub_epi8(x, upper_a), flip), letter_top);
    const __m128i lowered = _mm_or_si128(x, _mm_and_si128(upper, case_bit));
    const __m128i letter = _mm_cmplt_epi8(
        _mm_xor_si128(_mm_sub_epi8(lowered, lower_a), flip), letter_top);
    x = _mm_or_si128(_mm_andnot_si128(white, lowered),
                     _mm_and_si128(white, feed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), x);
    m.white |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(white)))
               << i;
    m.letters |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(letter)))
                 << i;
  }
#else
  for (std::size_t i = 0; i < kChunk; ++i) {
    const std::uint8_t k = byte_class(bytes[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    if ((k & kWhiteClass) != 0) {
      m.white |= bit;
      bytes[i] = '\n';
    } else {
      bytes[i] = static_cast<char>(bytes[i] + (k & kUpperClass));
    }
    if ((k & kLetterClass) != 0) m.letters |= bit;
  }
#endif
  return m;
}

#endif  // HYPHENATOR_BLOCK_SCAN_H_
