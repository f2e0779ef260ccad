// A word looked up, folded to lower case (A-Z only) once, as the key the
// word table's structures compare and the hash they index by; and the
// folded hash of any word.
#ifndef CHECKER_FOLDED_WORD_H_
#define CHECKER_FOLDED_WORD_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/hash.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"

// FNV-1a over the bytes of `word` with A-Z folded to a-z, so that words
// that compare equal hash alike.
inline std::uint64_t folded_hash(std::string_view word) {
  std::uint64_t h = kHashStart;
  for (const char c : word) {
    h = hash_byte(h, fold_byte(static_cast<unsigned char>(c)));
  }
  return h;
}

// A word folded to lower case (A-Z only) and its hash, computed once per
// lookup and shared by the structures of the table.
struct FoldedWord {
  // Words longer than this are looked up but not cached.
  static constexpr std::size_t kMaxBytes = kMaxWord;
  // Where the key keeps the word's length; the byte after it is the place
  // of a cached state.
  static constexpr std::size_t kLengthByte = 30;

  explicit FoldedWord(std::string_view word) : FoldedWord(word, word.size()) {}
  // The same, reading the word eight bytes at a time where `readable` bytes
  // from word.data() on may be read (the bytes past the word are not used).
  // Where a whole key's worth of bytes may be read, the key is made without
  // a branch on the length, in registers, inline in the caller's loop.
  // REQUIRES: readable >= word.size().
  FoldedWord(std::string_view word, std::size_t readable) : original(word) {
    const std::size_t n = word.size();
    if (std::endian::native != std::endian::little || n == 0 || n > kMaxBytes ||
        readable < sizeof key) {
      fold_slowly(readable);
      return;
    }
    // The parts past the word's end are zero; most words end in the
    // first.
    std::uint64_t p[4] = {0, 0, 0, 0};
    const auto fold_part = [&](std::size_t k) {
      std::uint64_t x;
      std::memcpy(&x, word.data() + 8 * k, sizeof x);
      const std::size_t left = n - 8 * k;  // bytes of the word from 8k on
      if (left < 8) x &= (std::uint64_t{1} << (8 * left)) - 1;
      p[k] = fold_eight_bytes(x);
    };
    fold_part(0);
    if (n > 8) {
      fold_part(1);
      if (n > 16) {
        fold_part(2);
        if (n > 24) fold_part(3);
      }
    }
    p[3] |= std::uint64_t{n} << (8 * (kLengthByte % 8));
    std::memcpy(key, p, sizeof key);
    set_hash(p[0], p[1], p[2], p[3]);
  }

  bool cacheable() const { return key[kLengthByte] != 0; }

  // order_key(original), read from the folded bytes where there are.
  std::uint64_t order_key() const {
    if (!cacheable()) return ::order_key(original);
    std::uint64_t k = 0;
    for (std::size_t i = 0; i < 8; ++i) k = (k << 8) | key[i];
    return k;
  }

  std::string_view original;
  std::uint64_t hash;
  // For a cacheable word: its folded bytes, zero bytes up to the length
  // byte, its length and a zero byte. All zero for an empty word or one
  // longer than kMaxBytes.
  unsigned char key[32];
  static_assert(kMaxBytes < kLengthByte && kLengthByte + 2 == sizeof key,
                "the key holds a word of the longest length, its length and "
                "a state");

 private:
  // The key of a word that is empty, too long to cache, or not readable
  // a whole key at a time (and on a big-endian machine), and its hash.
  void fold_slowly(std::size_t readable);
  // The hash of the key's four words, in the byte order of memory: one
  // multiplication, the words spread over each other by rotation first,
  // and the product's upper half folded into its lower one, where the
  // tables take their index.
  void set_hash(std::uint64_t p0, std::uint64_t p1, std::uint64_t p2,
                std::uint64_t p3) {
    const std::uint64_t x =
        p0 ^ std::rotl(p1, 21) ^ std::rotl(p2, 42) ^ std::rotl(p3, 11);
    const std::uint64_t h = x * 0x9e3779b97f4a7c15ull;
    hash = h ^ (h >> 29) ^ (h >> 47);
  }
};

#endif  // CHECKER_FOLDED_WORD_H_
