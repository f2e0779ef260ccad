// The checker's words: the ASCII classes and the fold to lower case, the
// word order of the dictionary, the word of a white-space-delimited token
// and the cutting of a text piece into words. One definition of each,
// shared by the checker programs and dictsort.
#ifndef CHECKER_CHECKER_WORDS_H_
#define CHECKER_CHECKER_WORDS_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The six white-space bytes of the checker's files: 0x09-0x0D and 0x20.
constexpr bool is_space_byte(unsigned char c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

// is_space_byte as a table, for the loops that test every byte.
inline constexpr std::array<bool, 256> kSpaceBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] =
        is_space_byte(static_cast<unsigned char>(c));
  }
  return table;
}();

// The word characters of a text: the 62 ASCII letters and digits. Every
// other byte (0x80-0xFF included) separates words.
inline constexpr std::array<bool, 256> kWordChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] = (c >= '0' && c <= '9') ||
                                         (c >= 'A' && c <= 'Z') ||
                                         (c >= 'a' && c <= 'z');
  }
  return table;
}();

constexpr bool is_word_byte(unsigned char c) { return kWordChars[c]; }

// A-Z to a-z; every other byte stays as it is.
constexpr unsigned char fold_byte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

// fold_byte in each of the eight bytes of `x` at once; every other byte,
// 0x80-0xFF included, stays as it is.
constexpr std::uint64_t fold_eight_bytes(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t low7 = x & (0x7F * kOnes);
  // The high bit of each byte: set when its low seven bits are at least
  // 'A', and when they are more than 'Z'. No byte carries into the next.
  const std::uint64_t at_least_a = low7 + (0x80 - 'A') * kOnes;
  const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t upper = at_least_a & ~past_z & ~x & (0x80 * kOnes);
  return x | (upper >> 2);
}

// The checker's word order: byte by byte with A-Z folded to a-z, bytes
// compared as unsigned values, a proper prefix first. Returns -1, 0 or +1.
int compare_words(std::string_view a, std::string_view b);

// The word characters of a piece of text as a map of bits, bit i set when
// byte i is a letter or digit, made eight bytes at a time.
class WordMap {
 public:
  // The longest piece a map holds, and how far past the piece's length
  // the bytes may be read (up to the next multiple of eight).
  static constexpr int kMaxBytes = 128;
  static constexpr int kReadPast = 8;

  // The map of the first `length` bytes at `piece`.
  // REQUIRES: length < kMaxBytes; `length + kReadPast` bytes readable.
  WordMap(const char* piece, int length) : length_(length) {
    for (int at = 0; at < length; at += 8) {
      std::uint64_t x;
      std::memcpy(&x, piece + at, sizeof x);
      if constexpr (std::endian::native == std::endian::big) {
        x = __builtin_bswap64(x);  // byte `at` lowest, as on little-endian
      }
      bits_[at / 64] |= eight_bits(word_bytes_of(x)) << (at % 64);
    }
    // The bytes read past the piece are not part of it.
    if (length < 64) {
      bits_[0] &= (std::uint64_t{1} << length) - 1;
      bits_[1] = 0;
    } else {
      bits_[1] &= (std::uint64_t{1} << (length - 64)) - 1;
    }
  }

  int length() const { return length_; }
  // The first byte from `pos` on that is (`set`) or is not a word byte;
  // length() when there is none. (The map's bits from length() on are
  // clear, and length() is below kMaxBytes.)
  int next(int pos, bool set) const {
    for (int w = pos / 64; w < 2; ++w) {
      std::uint64_t b = set ? bits_[w] : ~bits_[w];
      if (w == pos / 64) b &= ~std::uint64_t{0} << (pos % 64);
      if (b != 0) return w * 64 + std::countr_zero(b);
    }
    return length_;
  }

 private:
  // The high bit of each byte of `x` that is a word character, all other
  // bits clear.
  static constexpr std::uint64_t word_bytes_of(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t low7 = x & (0x7F * kOnes);
    // The high bit of v + (0x80 - lo) is set when the byte is at least
    // lo, that of v + (0x7F - hi) when it is more than hi; bytes below
    // 0x80 carry into no other.
    const auto in_range = [](std::uint64_t v, std::uint64_t lo,
                             std::uint64_t hi) {
      return (v + (0x80 - lo) * kOnes) & ~(v + (0x7F - hi) * kOnes);
    };
    const std::uint64_t letters = in_range(low7 | (0x20 * kOnes), 'a', 'z');
    const std::uint64_t digits = in_range(low7, '0', '9');
    return (letters | digits) & ~x & (0x80 * kOnes);
  }
  // The eight high bits of `h` (one in each byte) as bits 0 to 7: the
  // multiplication moves byte k's bit to bit 56 + k, each product term
  // to a place of its own.
  static constexpr std::uint64_t eight_bits(std::uint64_t h) {
    return ((h >> 7) * 0x0102040810204080ull) >> 56;
  }

  std::uint64_t bits_[2] = {0, 0};
  int length_;
};

// The first eight bytes of `word`, folded, as a big-endian number with zero
// bytes after a shorter word. Where the keys of two words differ, their
// order is that of compare_words: the first differing byte decides, and a
// word that ends first has a zero against a byte that is not zero.
inline std::uint64_t order_key(std::string_view word) {
  unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (!word.empty()) {
    std::memcpy(bytes, word.data(), word.size() < 8 ? word.size() : 8);
  }
  std::uint64_t key = 0;
  for (unsigned char c : bytes) key = (key << 8) | c;
  return fold_eight_bytes(key);
}

// Finds the next word of the mapped piece from `*scan`: sets `*word_start`
// to its first byte and `*scan` past its last, and returns its length
// (which may exceed the longest word looked up). Returns 0, leaving
// `*scan` at the piece's length, when the piece holds no further word.
inline int find_word(const WordMap& map, int* scan, int* word_start) {
  const int start = map.next(*scan, true);
  if (start == map.length()) {
    *scan = start;
    return 0;
  }
  const int end = map.next(start, false);
  *word_start = start;
  *scan = end;
  return end - start;
}

// The part of a white-space-delimited token that counts as the word: a NUL
// byte ends a word as stored and compared, although a read moves past the
// whole token.
inline std::string_view word_of_token(std::string_view token) {
  return token.substr(0, token.find('\0'));
}

#endif  // CHECKER_CHECKER_WORDS_H_
