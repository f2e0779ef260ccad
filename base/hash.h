// The one string hash (FNV-1a), a byte at a time or over a string, and the
// mix that spreads a hash over the bits of a table's index.
#ifndef BASE_HASH_H_
#define BASE_HASH_H_

#include <cstdint>
#include <string_view>

constexpr std::uint64_t kMix1 = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMix2 = 0xBF58476D1CE4E5B9ull;

inline std::uint64_t mix(std::uint64_t x) {
  x *= kMix1;
  x ^= x >> 29;
  x *= kMix2;
  x ^= x >> 32;
  return x;
}

// FNV-1a: kHashStart, then hash_byte for each byte in turn.
constexpr std::uint64_t kHashStart = 0xCBF29CE484222325ull;
constexpr std::uint64_t kHashFactor = 0x100000001B3ull;
constexpr std::uint64_t hash_byte(std::uint64_t h, unsigned char c) {
  return (h ^ c) * kHashFactor;
}
// FNV-1a over the bytes of `s`.
inline std::uint64_t hash_bytes(std::string_view s) {
  std::uint64_t h = kHashStart;
  for (unsigned char c : s) h = hash_byte(h, c);
  return h;
}

#endif  // BASE_HASH_H_
