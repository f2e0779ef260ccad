// The one string hash (FNV-1a), a byte at a time or over a string, the
// mix that spreads a hash over the bits of a table's index, and a hash of
// many bytes at a time for whole files.
#ifndef BASE_HASH_H_
#define BASE_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A hash of many bytes, 32 at a time in four lanes, so that a file of
// megabytes is hashed in a fraction of a millisecond: for telling whether
// a file holds the bytes that something was made from.
inline std::uint64_t hash_many_bytes(std::string_view s) {
  std::uint64_t lanes[4] = {kHashStart, kMix1, kMix2, kHashFactor};
  const char* p = s.data();
  std::size_t n = s.size();
  for (; n >= 32; p += 32, n -= 32) {
    for (int i = 0; i < 4; ++i) {
      std::uint64_t w;
      std::memcpy(&w, p + 8 * i, sizeof w);
      const std::uint64_t x = (lanes[i] ^ w) * kMix1;
      lanes[i] = x ^ (x >> 29);
    }
  }
  std::uint64_t h = s.size();
  for (int i = 0; i < 4; ++i) h = mix(h ^ lanes[i]);
  for (; n > 0; ++p, --n)
    h = (h ^ static_cast<unsigned char>(*p)) * kHashFactor;
  return mix(h);
}

#endif  // BASE_HASH_H_
