// What the hyphenator's driver and its two stages share: the byte classes,
// the word as it is prepared for the stages (PreparedWord), where the word
// and its remaining stem lie (WordSpan), the hyphen positions found so far
// (HyphenList), and the vowel helpers is_vowel and previous_vowel.
//
// A word may have any length. Sets of positions are bit masks kept in
// blocks of 64 bits: position p is bit p % 64 of block p / 64.
#ifndef HYPHENATOR_WORD_STATE_H_
#define HYPHENATOR_WORD_STATE_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "word_groups.h"

// A position in the current token, counted from 0 at its first byte. Signed,
// because the stem end may come to rest one before the word.
using Position = std::ptrdiff_t;

// What previous_vowel gives when there is no vowel.
constexpr Position kNoVowel = -1;

// Positions a mask block holds.
constexpr int kBlockBits = 64;
constexpr int kBlockShift = 6;
static_assert(kBlockBits == 1 << kBlockShift);

// The number of mask blocks for positions 0 to size - 1.
constexpr std::size_t mask_blocks(std::size_t size) {
  return (size + kBlockBits - 1) / kBlockBits;
}

// Byte classes of the 7-bit ASCII set, one table lookup a byte; bytes from
// 0x80 up belong to no class.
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

// The fewest letters of a word that is hyphenated.
constexpr std::size_t kMinWordLetters = 5;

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

// Where the word lies in the token and how much of it is still to be
// hyphenated.
struct WordSpan {
  Position first = 0;     // the word's first letter; always 0
  Position last = 0;      // the word's last letter, the token's last byte
  Position stem_end = 0;  // last letter of the stem still to be handled;
                          // first - 1 when no stem is left
};

// A token prepared for the stages: its bytes lowered, stored after kWordPad
// zero bytes, so that a stage may read up to eight bytes before any position
// without a bounds test, and a rule that would reach before the word meets
// zero bytes, which never match a letter; and its vowels as a mask. The
// bytes after the token's last group of eight are zero (kWordSlack of
// them), so that the token may be read sixteen bytes at a time.
// The storage grows to the longest token prepared and is reused.
class PreparedWord {
 public:
  static constexpr std::size_t kWordPad = 8;
  static constexpr std::size_t kWordSlack = 16;

  PreparedWord() = default;
  ~PreparedWord();
  PreparedWord(const PreparedWord&) = delete;
  PreparedWord& operator=(const PreparedWord&) = delete;

  // Prepares `token`. When `readable_after`, at least 7 bytes after the
  // token may be read (what they hold does not matter). Returns false, with
  // nothing prepared, when memory for a token of this size runs short.
  bool prepare(std::string_view token, bool readable_after = false);

  // Prepares the token that begins at `token` and ends before its first
  // white-space or zero byte, which must come; reads it eight bytes at a
  // time, up to 7 bytes beyond that byte. Returns the token's size.
  // REQUIRES: reserve(n) returned true for an n not below the size;
  // token[0] is neither white space nor zero.
  std::size_t prepare_token(const char* token);

  // Makes room for a token of `size` bytes; false when memory runs short.
  bool reserve(std::size_t size);

  // The lowered bytes of the token, letters()[0] to letters()[last()].
  const char* letters() const { return bytes_ + kWordPad; }
  Position last() const { return last_; }
  std::size_t size() const { return static_cast<std::size_t>(last_ + 1); }
  // Whether every byte of the token is an ASCII letter.
  bool letters_only() const { return letters_only_; }
  // Whether the token is a word that the stages hyphenate: letters only,
  // at least kMinWordLetters of them.
  bool is_word() const { return letters_only_ && size() >= kMinWordLetters; }
  // The positions of the vowels of a word (is_word()), mask_blocks(size())
  // blocks. Not set for other tokens.
  const std::uint64_t* vowels() const { return vowels_; }

 private:
  // Ends the token prepared so far after `size` bytes, `others` the high
  // bits of its groups' bytes that are not letters.
  void finish(std::size_t size, std::uint64_t others);

  char* bytes_ = nullptr;
  std::size_t byte_capacity_ = 0;
  std::uint64_t* vowels_ = nullptr;
  std::size_t block_capacity_ = 0;
  Position last_ = -1;
  bool letters_only_ = false;
};

static_assert(kBlockBits % word_groups::kGroup == 0,
              "a group never spans two blocks");

inline void PreparedWord::finish(std::size_t size, std::uint64_t others) {
  const std::size_t groups =
      (size + word_groups::kGroup - 1) / word_groups::kGroup;
  // Two group stores rather than a call for the zero slack.
  static_assert(kWordSlack == 2 * word_groups::kGroup);
  word_groups::store_group(bytes_ + kWordPad + groups * word_groups::kGroup, 0);
  word_groups::store_group(
      bytes_ + kWordPad + groups * word_groups::kGroup + word_groups::kGroup,
      0);
  last_ = static_cast<Position>(size) - 1;
  letters_only_ = others == 0;
  if (!is_word()) return;
  // The vowels, from the lowered letters; the first group of each mask
  // block sets it, the others add to it.
  const char* letters = bytes_ + kWordPad;
  for (std::size_t at = 0; at < size; at += word_groups::kGroup) {
    const std::size_t count =
        size - at < word_groups::kGroup ? size - at : word_groups::kGroup;
    const std::uint64_t found =
        std::uint64_t{word_groups::group_vowels(
            word_groups::load_group(letters + at), count)}
        << (at % kBlockBits);
    std::uint64_t& block = vowels_[at >> kBlockShift];
    block = at % kBlockBits == 0 ? found : block | found;
  }
}

inline std::size_t PreparedWord::prepare_token(const char* token) {
  char* to = bytes_ + kWordPad;
  std::uint64_t others = 0;
  for (std::size_t at = 0;; at += word_groups::kGroup) {
    const std::uint64_t x = word_groups::load_group(token + at);
    const std::uint64_t ends = word_groups::token_ends(x);
    if (ends != 0) {
      const auto count = static_cast<std::size_t>(std::countr_zero(ends)) / 8;
      if (count > 0) others |= word_groups::prepare_group(x, count, to + at);
      finish(at + count, others);
      return at + count;
    }
    others |= word_groups::prepare_group(x, word_groups::kGroup, to + at);
  }
}

// previous_vowel for a run of positions: the vowels of a word before a
// position, nearest first, read from the vowel mask a block at a time. Each
// call of previous_vowel() gives the previous vowel of the one it gave last,
// which is how split_stem steps from one vowel pair to the next.
class VowelWalk {
 public:
  // The walk from position p leftwards.
  // REQUIRES: word.is_word(); p <= word.size().
  VowelWalk(const PreparedWord& word, Position p) : vowels_(word.vowels()) {
    if (p <= 0) return;
    const Position q = p - 1;
    block_ = static_cast<std::size_t>(q) >> kBlockShift;
    bits_ = vowels_[block_] &
            (~std::uint64_t{0} >> (kBlockBits - 1 - (q % kBlockBits)));
  }

  // The greatest vowel before p, or before the vowel given last; kNoVowel
  // when there is none.
  Position previous_vowel() {
    while (bits_ == 0) {
      if (block_ == 0) return kNoVowel;
      bits_ = vowels_[--block_];
    }
    const int top = kBlockBits - 1 - std::countl_zero(bits_);
    bits_ ^= std::uint64_t{1} << top;
    return static_cast<Position>(block_) * kBlockBits + top;
  }

 private:
  const std::uint64_t* vowels_;
  std::size_t block_ = 0;
  std::uint64_t bits_ = 0;
};

// Returns the greatest q with span.first <= q < p that is a vowel of
// `word`, or kNoVowel when there is none. The letter at p is not looked at.
// REQUIRES: word.is_word(); p <= word.size().
inline Position previous_vowel(const PreparedWord& word, const WordSpan& span,
                               Position p) {
  const Position found = VowelWalk(word, p).previous_vowel();
  return found >= span.first ? found : kNoVowel;
}

// The hyphen positions of the current token. A position p means a hyphen
// before the byte at p. Positions are kept as a mask, so they are always
// distinct and in ascending order: the list needs no closing and no sort.
// The storage grows to the longest token and is reused.
class HyphenList {
 public:
  HyphenList() = default;
  ~HyphenList();
  HyphenList(const HyphenList&) = delete;
  HyphenList& operator=(const HyphenList&) = delete;

  // Empties the list and makes room for the positions of a token of `size`
  // bytes. Returns false when memory runs short.
  bool reset(std::size_t size) {
    const std::size_t blocks = mask_blocks(size);
    if (blocks > capacity_ && !grow_to(blocks)) return false;
    block_count_ = blocks;
    blocks_[0] = 0;  // the one block of most tokens, without a call
    if (blocks > 1) std::memset(blocks_, 0, blocks * sizeof *blocks_);
    return true;
  }
  // REQUIRES: 0 < position < the size given to reset().
  void append(Position position) {
    blocks_[static_cast<std::size_t>(position) >> kBlockShift] |=
        std::uint64_t{1} << (position % kBlockBits);
  }
  // Appends `position` when `take`, without a branch.
  // REQUIRES: 0 <= position < the size given to reset().
  void append_if(bool take, Position position) {
    blocks_[static_cast<std::size_t>(position) >> kBlockShift] |=
        std::uint64_t{take} << (position % kBlockBits);
  }
  // The mask, block_count() blocks.
  const std::uint64_t* blocks() const { return blocks_; }
  std::size_t block_count() const { return block_count_; }
  bool empty() const;
  // Calls visit(position) for each position, ascending.
  template <typename Visit>
  void for_each(Visit visit) const {
    for (std::size_t b = 0; b < block_count_; ++b) {
      for (std::uint64_t bits = blocks_[b]; bits != 0; bits &= bits - 1) {
        visit(static_cast<Position>(b) * kBlockBits + std::countr_zero(bits));
      }
    }
  }

 private:
  bool grow_to(std::size_t blocks);

  std::uint64_t* blocks_ = nullptr;
  std::size_t block_count_ = 0;
  std::size_t capacity_ = 0;
};

#endif  // HYPHENATOR_WORD_STATE_H_
