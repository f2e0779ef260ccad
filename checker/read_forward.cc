#include "checker/read_forward.h"

#include <bit>
#include <cstring>

#include "checker/checker_words.h"
#include "checker/dict_tokens.h"

namespace {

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
      a = token_end(a, end);
      pos = dict.window_start() +
            static_cast<std::uint64_t>(
                a - reinterpret_cast<const unsigned char*>(dict.window_data()));
      if (a < end) break;
    }
  }
}
