// Bytes eight at a time: the word-wide operations with which a token is
// lowered, classed and cut (PreparedWord), kept where the inline parts of
// its preparation can use them.
#ifndef HYPHENATOR_WORD_GROUPS_H_
#define HYPHENATOR_WORD_GROUPS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace word_groups {

// The class bit of an upper-case letter: 'a' - 'A'.
constexpr std::uint8_t kCaseBit = 0x20;

// Eight bytes at a time: byte j of a group is bits 8j to 8j + 7 of a
// 64-bit number, whatever the machine's byte order. Every operation below
// is exact for all 256 byte values: no sum carries out of its byte.
constexpr std::size_t kGroup = 8;
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
// The bit that turns an upper-case letter into a lower-case one, as it
// stands in the high bit of a byte shifted right.
constexpr int kHighToCaseShift = 2;
static_assert((0x80 >> kHighToCaseShift) == kCaseBit);

constexpr std::uint64_t swap_bytes(std::uint64_t x) {
  std::uint64_t y = 0;
  for (std::size_t j = 0; j < kGroup; ++j)
    y = (y << 8) | ((x >> (8 * j)) & 0xFF);
  return y;
}

inline std::uint64_t load_group(const char* bytes) {
  std::uint64_t x;
  std::memcpy(&x, bytes, sizeof x);
  if (std::endian::native == std::endian::big) x = swap_bytes(x);
  return x;
}

inline void store_group(char* bytes, std::uint64_t x) {
  if (std::endian::native == std::endian::big) x = swap_bytes(x);
  std::memcpy(bytes, &x, sizeof x);
}

// The high bit of each byte of x from lo to hi (lo >= 1, hi <= 0x7F).
constexpr std::uint64_t bytes_in_range(std::uint64_t x, unsigned lo,
                                       unsigned hi) {
  const std::uint64_t low = x & kLowBits;
  const std::uint64_t at_least_lo = low + kEachByte * (0x80 - lo);
  const std::uint64_t above_hi = low + kEachByte * (0x7F - hi);
  return at_least_lo & ~above_hi & ~x & kHighBits;
}

// The high bit of each byte of x that is not equal to c (c <= 0x7F), for
// the bytes below 0x80.
constexpr std::uint64_t bytes_not(std::uint64_t low, unsigned c) {
  return (low ^ (kEachByte * c)) + kLowBits;
}

// The high bits of the bytes of a group gathered into bits 0 to 7.
constexpr unsigned gather_high_bits(std::uint64_t high) {
  return static_cast<unsigned>(((high >> 7) * 0x0102040810204080) >> 56);
}

static_assert(gather_high_bits(0x8000000000000080) == 0x81);
static_assert(gather_high_bits(kHighBits) == 0xFF);
static_assert(bytes_in_range(0x5B5A41403F7A6180, 'A', 'Z') ==
              0x0080800000000000);

// The high bits of the first `count` bytes of a group (1 to 8).
constexpr std::uint64_t first_bytes(std::size_t count) {
  return count == kGroup ? kHighBits
                         : kHighBits & ((std::uint64_t{1} << (8 * count)) - 1);
}

// Each byte of x with A-Z lowered.
constexpr std::uint64_t lower_group(std::uint64_t x) {
  return x | (bytes_in_range(x, 'A', 'Z') >> kHighToCaseShift);
}

// The high bit of each letter of a lowered group.
constexpr std::uint64_t letter_bytes(std::uint64_t lower) {
  return bytes_in_range(lower, 'a', 'z');
}

// The high bit of each vowel of a group of lowered letters; bytes that are
// not letters may give anything but carry nothing into the bytes before
// them.
constexpr std::uint64_t vowel_bytes(std::uint64_t lower) {
  const std::uint64_t other = bytes_not(lower, 'a') & bytes_not(lower, 'e') &
                              bytes_not(lower, 'i') & bytes_not(lower, 'o') &
                              bytes_not(lower, 'u') & bytes_not(lower, 'y');
  return ~other & kHighBits;
}

// Lowers one group of `count` bytes (1 to 8) of the token and stores it
// at `to`; the bytes after `count` in the group are ignored. Returns the
// bytes that are not letters, as high bits.
inline std::uint64_t prepare_group(std::uint64_t x, std::size_t count,
                                   char* to) {
  const std::uint64_t lower = lower_group(x);
  store_group(to, lower);
  return ~letter_bytes(lower) & first_bytes(count);
}

// The vowels of one group of `count` lowered letters, as bits 0 to 7.
inline unsigned group_vowels(std::uint64_t lower, std::size_t count) {
  return gather_high_bits(vowel_bytes(lower) & first_bytes(count));
}

// The high bit of each byte of x that ends a token: white space or zero.
constexpr std::uint64_t token_ends(std::uint64_t x) {
  const std::uint64_t low = x & kLowBits;
  const std::uint64_t space = ~bytes_not(low, ' ') & ~x & kHighBits;
  const std::uint64_t zero = ~bytes_not(low, 0) & ~x & kHighBits;
  return space | zero | bytes_in_range(x, 0x09, 0x0D);
}

static_assert(token_ends(0x2080A00D0E09000Au) == 0x8000008000808080u);

}  // namespace word_groups

#endif  // HYPHENATOR_WORD_GROUPS_H_
