// The byte classes of the hyphenator: the 7-bit ASCII classes (white space,
// letters, upper-case letters, vowels) and the zero byte, one table lookup a
// byte; bytes from 0x80 up belong to no class. And a letter's code, by which
// the stages index their tables.
#ifndef HYPHENATOR_BYTE_CLASSES_H_
#define HYPHENATOR_BYTE_CLASSES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hyphenator/word_groups.h"

constexpr std::uint8_t kWhiteClass = 0x01;   // 0x09-0x0D and 0x20
constexpr std::uint8_t kZeroClass = 0x02;    // the zero byte
constexpr std::uint8_t kLetterClass = 0x04;  // A-Z and a-z
constexpr std::uint8_t kVowelClass = 0x08;   // aeiouy in either case
// A-Z. The bit is 'a' - 'A', so that adding a byte's class bit lowers it.
constexpr std::uint8_t kUpperClass = 0x20;
static_assert(kUpperClass == 'a' - 'A' && kUpperClass == word_groups::kCaseBit);

inline constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> table{};
  table[0] = kZeroClass;
  for (int c = 0x09; c <= 0x0D; ++c) {
    table[static_cast<std::size_t>(c)] = kWhiteClass;
  }
  table[' '] = kWhiteClass;
  for (int c = 'a'; c <= 'z'; ++c) {
    table[static_cast<std::size_t>(c)] = kLetterClass;
    table[static_cast<std::size_t>(c - 'a' + 'A')] = kLetterClass | kUpperClass;
  }
  for (char c : std::string_view("aeiouyAEIOUY")) {
    table[static_cast<unsigned char>(c)] |= kVowelClass;
  }
  return table;
}();

inline std::uint8_t byte_class(char c) {
  return kByteClass[static_cast<unsigned char>(c)];
}

// Returns true for a, e, i, o, u and y in either case.
constexpr bool is_vowel(unsigned char c) {
  return (kByteClass[c] & kVowelClass) != 0;
}

// The classes above are the one definition of the bytes: the eight-byte
// operations that prepare a token (word_groups.h) give the same answer for
// every byte value, in every place of a group; the vowels they find are
// those of is_vowel.
constexpr bool groups_agree_with_classes() {
  for (int c = 0; c < 256; ++c) {
    const std::uint8_t k = kByteClass[static_cast<std::size_t>(c)];
    for (int j = 0; j < 8; ++j) {
      // The byte in place j between letters, which end nothing.
      const std::uint64_t x =
          (word_groups::kEachByte * 'b' & ~(std::uint64_t{0xFF} << (8 * j))) |
          std::uint64_t(c) << (8 * j);
      const std::uint64_t high = std::uint64_t{0x80} << (8 * j);
      const std::uint64_t lower = word_groups::lower_group(x);
      const auto lowered_byte = static_cast<int>((lower >> (8 * j)) & 0xFF);
      const bool ends = (k & (kWhiteClass | kZeroClass)) != 0;
      const bool letter = (k & kLetterClass) != 0;
      if (((word_groups::token_ends(x) & high) != 0) != ends ||
          (word_groups::token_ends(x) & ~high) != 0 ||
          lowered_byte != c + (k & kUpperClass) ||
          ((word_groups::letter_bytes(lower) & high) != 0) != letter ||
          (letter && ((word_groups::vowel_bytes(lower) & high) != 0) !=
                         is_vowel(static_cast<unsigned char>(c)))) {
        return false;
      }
    }
  }
  return true;
}
static_assert(groups_agree_with_classes());

// A letter's code: the low five bits of its byte, 1 to 26 for a to z in
// either case, and 0 for the zero bytes before a prepared word. The stages
// index their tables by codes, so that the letters need no folding.
constexpr int kLetterCodeBits = 5;
constexpr unsigned kLetterCodeMask = (1u << kLetterCodeBits) - 1;
constexpr int kLetterCodes = 1 << kLetterCodeBits;
constexpr bool codes_fold_letters() {
  for (int c = 0; c < 256; ++c) {
    if ((kByteClass[static_cast<std::size_t>(c)] & kLetterClass) == 0) continue;
    const int folded =
        c + (kByteClass[static_cast<std::size_t>(c)] & kUpperClass);
    if ((static_cast<unsigned>(c) & kLetterCodeMask) !=
        static_cast<unsigned>(folded - 'a' + 1)) {
      return false;
    }
  }
  return true;
}
static_assert(codes_fold_letters());

#endif  // HYPHENATOR_BYTE_CLASSES_H_
