// The hashes of the suggester's indexes and tables.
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

// FNV-1a over the bytes of `s`.
constexpr std::uint64_t kHashStart = 0xCBF29CE484222325ull;
constexpr std::uint64_t kHashFactor = 0x100000001B3ull;
inline std::uint64_t hash_bytes(std::string_view s) {
  std::uint64_t h = kHashStart;
  for (unsigned char c : s) {
    h ^= c;
    h *= kHashFactor;
  }
  return h;
}

#endif  // BASE_HASH_H_
