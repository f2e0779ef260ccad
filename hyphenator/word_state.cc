#include "word_state.h"

#include <cstdlib>
#include <cstring>

namespace {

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
static_assert((0x80 >> kHighToCaseShift) == kUpperClass);

constexpr std::uint64_t swap_bytes(std::uint64_t x) {
  std::uint64_t y = 0;
  for (std::size_t j = 0; j < kGroup; ++j)
    y = (y << 8) | ((x >> (8 * j)) & 0xFF);
  return y;
}

std::uint64_t load_group(const char* bytes) {
  std::uint64_t x;
  std::memcpy(&x, bytes, sizeof x);
  if (std::endian::native == std::endian::big) x = swap_bytes(x);
  return x;
}

void store_group(char* bytes, std::uint64_t x) {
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
static_assert(kBlockBits % kGroup == 0, "a group never spans two blocks");

// The high bits of the first `count` bytes of a group (1 to 8).
constexpr std::uint64_t first_bytes(std::size_t count) {
  return count == kGroup ? kHighBits
                         : kHighBits & ((std::uint64_t{1} << (8 * count)) - 1);
}

// Lowers one group of `count` bytes (1 to 8) of the token and stores it
// at `to`; the bytes after `count` in the group are ignored. Returns the
// bytes that are not letters, as high bits.
[[gnu::always_inline]] inline std::uint64_t prepare_group(std::uint64_t x,
                                                          std::size_t count,
                                                          char* to) {
  const std::uint64_t lower =
      x | (bytes_in_range(x, 'A', 'Z') >> kHighToCaseShift);
  store_group(to, lower);
  return ~bytes_in_range(lower, 'a', 'z') & first_bytes(count);
}

// The vowels of one group of `count` lowered letters, as bits 0 to 7.
unsigned group_vowels(std::uint64_t x, std::size_t count) {
  const std::uint64_t other = bytes_not(x, 'a') & bytes_not(x, 'e') &
                              bytes_not(x, 'i') & bytes_not(x, 'o') &
                              bytes_not(x, 'u') & bytes_not(x, 'y');
  return gather_high_bits(~other & first_bytes(count));
}

// The high bit of each byte of x that ends a token: white space or zero.
constexpr std::uint64_t token_ends(std::uint64_t x) {
  const std::uint64_t low = x & kLowBits;
  const std::uint64_t space = ~bytes_not(low, ' ') & ~x & kHighBits;
  const std::uint64_t zero = ~bytes_not(low, 0) & ~x & kHighBits;
  return space | zero | bytes_in_range(x, 0x09, 0x0D);
}

static_assert(token_ends(0x2080A00D0E09000Au) == 0x8000008000808080u);

// Grows `*p` to hold `count` items, keeping what it holds.
// Returns false, with `*p` unchanged, when memory runs short.
template <typename T>
bool grow(T** p, std::size_t* capacity, std::size_t count) {
  if (count <= *capacity) return true;
  std::size_t want = *capacity < 64 ? 64 : *capacity;
  while (want < count) {
    if (want > SIZE_MAX / 2 / sizeof(T)) {
      want = count;
      break;
    }
    want *= 2;
  }
  if (want > SIZE_MAX / sizeof(T)) return false;
  void* grown = std::realloc(*p, want * sizeof(T));
  if (grown == nullptr) return false;
  *p = static_cast<T*>(grown);
  *capacity = want;
  return true;
}

}  // namespace

PreparedWord::~PreparedWord() {
  std::free(bytes_);
  std::free(vowels_);
}

bool PreparedWord::reserve(std::size_t size) {
  const std::size_t groups = (size + kGroup - 1) / kGroup;
  if (groups > (SIZE_MAX - kWordPad - kWordSlack) / kGroup) return false;
  if (kWordPad + groups * kGroup + kWordSlack > byte_capacity_) {
    if (!grow(&bytes_, &byte_capacity_,
              kWordPad + groups * kGroup + kWordSlack)) {
      return false;
    }
    std::memset(bytes_, 0, kWordPad);
  }
  return grow(&vowels_, &block_capacity_, mask_blocks(size) + 1);
}

[[gnu::always_inline]] inline void PreparedWord::finish(std::size_t size,
                                                        std::uint64_t others) {
  const std::size_t groups = (size + kGroup - 1) / kGroup;
  // Two group stores rather than a call for the zero slack.
  static_assert(kWordSlack == 2 * kGroup);
  store_group(bytes_ + kWordPad + groups * kGroup, 0);
  store_group(bytes_ + kWordPad + groups * kGroup + kGroup, 0);
  last_ = static_cast<Position>(size) - 1;
  letters_only_ = others == 0;
  if (!is_word()) return;
  // The vowels, from the lowered letters; the first group of each mask
  // block sets it, the others add to it.
  const char* letters = bytes_ + kWordPad;
  for (std::size_t at = 0; at < size; at += kGroup) {
    const std::size_t count = size - at < kGroup ? size - at : kGroup;
    const std::uint64_t found =
        std::uint64_t{group_vowels(load_group(letters + at), count)}
        << (at % kBlockBits);
    std::uint64_t& block = vowels_[at >> kBlockShift];
    block = at % kBlockBits == 0 ? found : block | found;
  }
}

std::ptrdiff_t PreparedWord::prepare_token(const char* token) {
  // Room for the longest token that most text holds; more on demand.
  constexpr std::size_t kFirstRoom = 4 * kBlockBits;
  if (byte_capacity_ < kWordPad + kFirstRoom + kWordSlack &&
      !reserve(kFirstRoom)) {
    return -1;
  }
  char* to = bytes_ + kWordPad;
  std::uint64_t others = 0;
  for (std::size_t at = 0;; at += kGroup) {
    if (kWordPad + at + kGroup + kWordSlack > byte_capacity_ ||
        mask_blocks(at + kGroup) + 1 > block_capacity_) {
      if (!reserve(at + kGroup)) return -1;
      to = bytes_ + kWordPad;
    }
    const std::uint64_t x = load_group(token + at);
    const std::uint64_t ends = token_ends(x);
    if (ends != 0) {
      const auto count = static_cast<std::size_t>(std::countr_zero(ends)) / 8;
      if (count > 0) others |= prepare_group(x, count, to + at);
      finish(at + count, others);
      return static_cast<std::ptrdiff_t>(at + count);
    }
    others |= prepare_group(x, kGroup, to + at);
  }
}

bool PreparedWord::prepare(std::string_view token, bool readable_after) {
  const std::size_t size = token.size();
  if (!reserve(size)) return false;
  char* to = bytes_ + kWordPad;
  std::uint64_t others = 0;
  std::size_t at = 0;
  for (; at + kGroup <= size; at += kGroup) {
    others |= prepare_group(load_group(token.data() + at), kGroup, to + at);
  }
  if (at < size) {  // the last bytes of the token
    const std::size_t count = size - at;
    std::uint64_t x;
    if (readable_after) {
      x = load_group(token.data() + at);
    } else {
      char group[kGroup] = {};
      std::memcpy(group, token.data() + at, count);
      x = load_group(group);
    }
    others |= prepare_group(x, count, to + at);
  }
  finish(size, others);
  return true;
}

HyphenList::~HyphenList() { std::free(blocks_); }

bool HyphenList::grow_to(std::size_t blocks) {
  return grow(&blocks_, &capacity_, blocks < 1 ? 1 : blocks);
}

bool HyphenList::empty() const {
  for (std::size_t b = 0; b < block_count_; ++b) {
    if (blocks_[b] != 0) return false;
  }
  return true;
}
