// A token as the hyphenator's stages take it (PreparedWord): its bytes
// lowered and padded, and its vowels as a mask; where the word and its
// remaining stem lie (WordSpan); and the vowel walk under previous_vowel,
// which both stages use.
//
// A word may have any length; its vowels are a position mask
// (position_masks.h).
#ifndef HYPHENATOR_PREPARED_WORD_H_
#define HYPHENATOR_PREPARED_WORD_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hyphenator/byte_classes.h"
#include "hyphenator/position_masks.h"
#include "hyphenator/word_groups.h"

// What previous_vowel gives when there is no vowel.
constexpr Position kNoVowel = -1;

// The fewest letters of a word that is hyphenated.
constexpr std::size_t kMinWordLetters = 5;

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

  // Prepares the word of `size` lowered letters at `letters`, of which
  // at least 7 bytes after the word may be read.
  // REQUIRES: reserve(n) returned true for an n not below the size; the
  // bytes are a to z.
  void prepare_lowered_word(const char* letters, std::size_t size);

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

inline void PreparedWord::prepare_lowered_word(const char* letters,
                                               std::size_t size) {
  char* to = bytes_ + kWordPad;
  for (std::size_t at = 0; at < size; at += word_groups::kGroup) {
    word_groups::store_group(to + at, word_groups::load_group(letters + at));
  }
  finish(size, 0);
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

#endif  // HYPHENATOR_PREPARED_WORD_H_
