#include "checker/folded_word.h"

void FoldedWord::fold_slowly(std::size_t readable) {
  std::memset(key, 0, sizeof key);
  const std::string_view word = original;
  const std::size_t n = word.size();
  if (n == 0 || n > kMaxBytes) {
    // The folded hash, its bits mixed so that the tables' index bits
    // depend on every byte.
    std::uint64_t h = folded_hash(word);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    hash = h;
    return;
  }
  // The key is put together in four words, in the byte order of memory,
  // as the inline path does: the hash is made of them, and they are stored
  // once.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  auto shift = [](std::size_t k) { return kLittle ? 8 * k : 56 - 8 * k; };
  // The folded bytes of the word from `at` on, at most eight.
  auto part = [&](std::size_t at) -> std::uint64_t {
    if (at >= n) return 0;
    const std::size_t m = n - at < 8 ? n - at : 8;  // bytes of the word
    std::uint64_t x = 0;
    if (at + 8 <= readable) {
      std::memcpy(&x, word.data() + at, 8);
      if (m < 8) {
        const std::uint64_t low = (std::uint64_t{1} << (8 * m)) - 1;
        x &= kLittle ? low : ~(~std::uint64_t{0} >> (8 * m));
      }
    } else {
      for (std::size_t k = 0; k < m; ++k) {
        x |= std::uint64_t{static_cast<unsigned char>(word[at + k])}
             << shift(k);
      }
    }
    return fold_eight_bytes(x);
  };
  const std::uint64_t p0 = part(0);
  const std::uint64_t p1 = part(8);
  const std::uint64_t p2 = part(16);
  const std::uint64_t p3 =
      part(24) | (std::uint64_t{n} << shift(kLengthByte % 8));
  std::memcpy(key, &p0, 8);
  std::memcpy(key + 8, &p1, 8);
  std::memcpy(key + 16, &p2, 8);
  std::memcpy(key + 24, &p3, 8);
  set_hash(p0, p1, p2, p3);
}
