#include "checker/block_masks.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CHECKER_HAS_AVX2_PATH 1
#endif

namespace {

constexpr std::uint64_t kHighs = 0x8080808080808080ull;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// The high bit of each byte of `x` below 0x80 that lies in [lo, hi].
constexpr std::uint64_t in_range(std::uint64_t x, unsigned lo, unsigned hi) {
  const std::uint64_t low7 = x & ~kHighs;
  const std::uint64_t at_least = low7 + (0x80 - lo) * kOnes;
  const std::uint64_t above = low7 + (0x7F - hi) * kOnes;
  return at_least & ~above & ~x & kHighs;
}

// The high bits of the eight bytes as eight bits, byte k to bit k.
constexpr std::uint64_t pack_highs(std::uint64_t highs) {
  return ((highs >> 7) * 0x0102040810204080ull) >> 56;
}

}  // namespace

BlockMasks classify_block_words(const unsigned char* p) {
  BlockMasks m;
  for (int k = 0; k < 8; ++k) {
    std::uint64_t x;
    std::memcpy(&x, p + 8 * k, sizeof x);
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
      x = __builtin_bswap64(x);
    }
    const std::uint64_t word =
        in_range(x, '0', '9') | in_range(x | 0x2020202020202020ull, 'a', 'z');
    const std::uint64_t line_feed = in_range(x, '\n', '\n');
    m.word |= pack_highs(word) << (8 * k);
    m.line_feed |= pack_highs(line_feed) << (8 * k);
  }
  return m;
}

#ifdef CHECKER_HAS_AVX2_PATH
namespace {

[[gnu::target("avx2")]] BlockMasks classify_block_avx2(const unsigned char* p) {
  BlockMasks m;
  for (int half = 0; half < 2; ++half) {
    const __m256i v =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
    // c - lo <= hi - lo, unsigned: the byte is in [lo, hi].
    const __m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    const __m256i digit =
        _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d);
    const __m256i l = _mm256_sub_epi8(
        _mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
    const __m256i letter =
        _mm256_cmpeq_epi8(_mm256_min_epu8(l, _mm256_set1_epi8(25)), l);
    const __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
    const auto word = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(digit, letter)));
    const auto line = static_cast<std::uint32_t>(_mm256_movemask_epi8(lf));
    m.word |= std::uint64_t{word} << (32 * half);
    m.line_feed |= std::uint64_t{line} << (32 * half);
  }
  return m;
}

}  // namespace

ClassifyBlock avx2_block_classifier() {
  return __builtin_cpu_supports("avx2") ? &classify_block_avx2 : nullptr;
}
#else
ClassifyBlock avx2_block_classifier() { return nullptr; }
#endif

ClassifyBlock block_classifier() {
  // Asked again by a thread that comes first at the same time, with the
  // same answer; no guard of the C++ runtime is needed.
  static ClassifyBlock chosen = nullptr;
  ClassifyBlock c = __atomic_load_n(&chosen, __ATOMIC_RELAXED);
  if (c == nullptr) {
    c = avx2_block_classifier();
    if (c == nullptr) c = &classify_block_words;
    __atomic_store_n(&chosen, c, __ATOMIC_RELAXED);
  }
  return c;
}
