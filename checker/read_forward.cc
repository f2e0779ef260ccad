#include "checker/read_forward.h"

#include <bit>
#include <cstring>

#include "checker/checker_words.h"

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of `x` that is not zero.
constexpr std::uint64_t nonzero_bytes(std::uint64_t x) {
  return (((x & ~kHighs) + ~kHighs) | x) & kHighs;
}

// The high bit of every white-space byte of `x` (0x09-0x0D, 0x20), and of
// every NUL byte when `with_nul`. Exact for every byte.
constexpr std::uint64_t space_bytes(std::uint64_t x, bool with_nul) {
  const std::uint64_t low7 = x & ~kHighs;
  const std::uint64_t in_range =
      (low7 + (0x80 - 0x09) * kOnes) & ~(low7 + (0x80 - 0x0E) * kOnes);
  const std::uint64_t blank = ~nonzero_bytes(x ^ (0x20 * kOnes)) & kHighs;
  const std::uint64_t nul = with_nul ? ~nonzero_bytes(x) & kHighs : 0;
  return ((in_range & ~x & kHighs) | blank | nul) & kHighs;
}

constexpr bool kLittle = std::endian::native == std::endian::little;

}  // namespace

int read_forward(DictBytes& dict, std::uint64_t pos,
                 const unsigned char* folded, std::size_t size) {
  for (;;) {
    // Skips the white space, window by window.
    for (;;) {
      if (pos >= dict.size()) return -1;
      if (!dict.in_window(pos) && !dict.load(pos)) return -1;
      const char* at = dict.window_data() + (pos - dict.window_start());
      const char* const end = dict.window_data() + dict.window_size();
      while (at < end && is_space_byte(static_cast<unsigned char>(*at))) ++at;
      pos = dict.window_start() +
            static_cast<std::uint64_t>(at - dict.window_data());
      if (at < end) break;
    }
    // The comparison is decided within the word's length and one byte, so
    // those bytes are made to lie in the window.
    if (pos + size + 1 > dict.window_start() + dict.window_size() &&
        dict.window_start() + dict.window_size() < dict.size() &&
        !dict.load(pos)) {
      return -1;
    }
    const unsigned char* at =
        reinterpret_cast<const unsigned char*>(dict.window_data()) +
        (pos - dict.window_start());
    const std::size_t left = static_cast<std::size_t>(dict.window_start() +
                                                      dict.window_size() - pos);
    // The first place where the dictionary word ends (white space, a NUL
    // byte or the end of the bytes), the looked-up word ends, or the two
    // differ; eight bytes at a time where eight can be read.
    std::size_t i = 0;
    if constexpr (kLittle) {
      while (i + 8 <= left) {
        std::uint64_t x;
        std::uint64_t w;
        std::memcpy(&x, at + i, 8);
        std::memcpy(&w, folded + i, 8);
        std::uint64_t stop =
            space_bytes(x, true) | nonzero_bytes(fold_eight_bytes(x) ^ w);
        if (size - i < 8) stop |= std::uint64_t{0x80} << (8 * (size - i));
        if (stop != 0) {
          i += static_cast<std::size_t>(std::countr_zero(stop)) / 8;
          break;
        }
        i += 8;
      }
    }
    int r;
    for (;; ++i) {
      const bool word_ends = i == left || is_space_byte(at[i]) || at[i] == 0;
      if (i == size) {
        r = word_ends ? 0 : -1;
        break;
      }
      if (word_ends) {
        r = 1;
        break;
      }
      const unsigned char t = fold_byte(at[i]);
      if (t != folded[i]) {
        r = folded[i] < t ? -1 : 1;
        break;
      }
    }
    if (r == 0) return 1;
    if (r < 0) return -1;
    // On to the end of this token, window by window.
    pos += i;
    for (;;) {
      if (pos >= dict.size()) return -1;
      if (!dict.in_window(pos) && !dict.load(pos)) return -1;
      const unsigned char* a =
          reinterpret_cast<const unsigned char*>(dict.window_data()) +
          (pos - dict.window_start());
      const unsigned char* const end =
          reinterpret_cast<const unsigned char*>(dict.window_data()) +
          dict.window_size();
      if constexpr (kLittle) {
        while (end - a >= 8) {
          std::uint64_t x;
          std::memcpy(&x, a, 8);
          const std::uint64_t spaces = space_bytes(x, false);
          if (spaces != 0) {
            a += std::countr_zero(spaces) / 8;
            break;
          }
          a += 8;
        }
      }
      while (a < end && !is_space_byte(*a)) ++a;
      pos = dict.window_start() +
            static_cast<std::uint64_t>(
                a - reinterpret_cast<const unsigned char*>(dict.window_data()));
      if (a < end) break;
    }
  }
}
