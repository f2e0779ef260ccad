// The streaming tokenizer of spellcheck-list --strict: cuts a text, handed
// over in blocks of any size, into words (maximal runs of ASCII letters and
// digits, as spellcheck reads them) with the line and the column at which
// each begins (text_columns.h). Lines are never
// cut and never held: a word is whole however long its line is, and a word
// that runs across two blocks is put together from both. A word of up to
// kMaxWord bytes is handed over at once; a longer one, which is unknown
// as a whole, in pieces as its bytes arrive, so that memory stays flat.
#ifndef SPELLCHECK_LIST_LIST_SCANNER_H_
#define SPELLCHECK_LIST_LIST_SCANNER_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "checker/block_masks.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "spellcheck_list/text_columns.h"

namespace list_scanner_internal {

enum ByteClass : unsigned char { kOther = 0, kWordByte = 1, kLineFeed = 2 };

// The checker's word characters, with the line feed told apart from the
// other separators so that one look at a byte says all the scanner needs.
constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t c = 0; c < 256; ++c) {
    table[c] = kWordChars[c] ? kWordByte : (c == '\n' ? kLineFeed : kOther);
  }
  return table;
}();

inline unsigned char class_of(char c) {
  return kClasses[static_cast<unsigned char>(c)];
}

}  // namespace list_scanner_internal

// Where a word begins: LINE counted from 1 (a line ends after each line
// feed), COLUMN the 1-based column of its first byte in the line, as
// TextColumns counts it.
struct WordPlace {
  std::uint64_t line;
  std::uint64_t column;
};

// A Sink receives, in text order:
//   void word(const char* data, std::size_t size, std::size_t readable,
//             WordPlace place);
//       a word of 1 to kMaxWord bytes; `readable` bytes from `data` on
//       may be read (at least `size`, more where the block goes on).
//   void long_word_begin(WordPlace place);
//   void long_word_bytes(const char* data, std::size_t size);
//   void long_word_end();
//       a longer word: its bytes in one or more pieces between begin and
//       end.
class WordScanner {
 public:
  // Columns in bytes, as the pipe protocol's offsets count, unless told.
  explicit WordScanner(ColumnUnit unit = ColumnUnit::kByte) : columns_(unit) {}

  // Scans the next `size` bytes of the text.
  template <typename Sink>
  void scan(const char* block, std::size_t size, Sink& sink);
  // Ends the text: hands over the word that its last bytes hold, if any.
  template <typename Sink>
  void finish(Sink& sink);

  // Bytes of the carried word that a lookup may read: the word and the
  // zero bytes after it.
  static constexpr std::size_t kCarryRoom = 32;
  static_assert(kCarryRoom > kMaxWord);

 private:
  // Takes the bytes `data[0..size)` of a word that began in an earlier
  // block.
  template <typename Sink>
  void extend(const char* data, std::size_t size, Sink& sink);
  // Hands over the word that began in an earlier block and has ended.
  template <typename Sink>
  void end_carried_word(Sink& sink);

  std::uint64_t offset_ = 0;  // of the block's first byte in the text
  std::uint64_t line_ = 1;    // line of the next byte
  TextColumns columns_;
  // The word that the last block ended inside, if any.
  bool in_word_ = false;
  bool long_word_ = false;  // it is longer than kMaxWord: handed on
  WordPlace place_{};
  std::size_t carry_size_ = 0;
  char carry_[kCarryRoom] = {};
};

template <typename Sink>
void WordScanner::extend(const char* data, std::size_t size, Sink& sink) {
  if (long_word_) {
    sink.long_word_bytes(data, size);
    return;
  }
  if (carry_size_ + size <= static_cast<std::size_t>(kMaxWord)) {
    std::memcpy(carry_ + carry_size_, data, size);
    carry_size_ += size;
    return;
  }
  long_word_ = true;
  sink.long_word_begin(place_);
  sink.long_word_bytes(carry_, carry_size_);
  sink.long_word_bytes(data, size);
}

// Kept out of line: inlined into its caller, the word loop takes about 4 %
// more instructions (g++ 12, measured with cachegrind on prose).
//
// The words and line feeds are found by the masks of each 64 bytes
// (block_masks.h): the line feeds before a word are counted by their bits,
// and a word's end is the first clear bit of the word mask after it.
template <typename Sink>
[[gnu::noinline]] void WordScanner::scan(const char* block, std::size_t size,
                                         Sink& sink) {
  using list_scanner_internal::class_of;
  using list_scanner_internal::kWordByte;
  std::size_t i = 0;
  if (in_word_) {
    while (i < size && class_of(block[i]) == kWordByte) ++i;
    extend(block, i, sink);
    if (i < size) end_carried_word(sink);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(block);
  const ClassifyBlock classify = block_classifier();
  // The masks of the 64 bytes from `base` on; bytes past the block's end
  // are classed as neither word bytes nor line feeds.
  std::size_t base = ~std::size_t{0};
  BlockMasks m;
  const auto masks_at = [&](std::size_t at) {
    const std::size_t b = at & ~std::size_t{63};
    if (b == base) return b;
    base = b;
    if (size - b >= 64) {
      m = classify(bytes + b);
    } else {
      unsigned char tail[64] = {};
      std::memcpy(tail, bytes + b, size - b);
      m = classify(tail);
    }
    return b;
  };
  while (i < size) {
    // The next word byte, the line feeds before it counted.
    std::size_t start = size;
    while (i < size) {
      const std::size_t b = masks_at(i);
      const std::uint64_t from = ~std::uint64_t{0} << (i - b);
      const std::uint64_t words = m.word & from;
      const std::uint64_t before =
          words != 0 ? (words & (~words + 1)) - 1 : ~std::uint64_t{0};
      const std::uint64_t line_feeds = m.line_feed & from & before;
      if (line_feeds != 0) {
        line_ += static_cast<std::uint64_t>(std::popcount(line_feeds));
        columns_.line_starts(
            offset_ + b +
            static_cast<std::size_t>(63 - std::countl_zero(line_feeds)) + 1);
      }
      if (words != 0) {
        start = b + static_cast<std::size_t>(std::countr_zero(words));
        break;
      }
      i = b + 64;
    }
    if (start >= size) break;
    // Its end: the first byte after it that is not a word byte.
    i = start + 1;
    while (i < size) {
      const std::size_t b = masks_at(i);
      const std::uint64_t others = ~m.word & (~std::uint64_t{0} << (i - b));
      if (others != 0) {
        i = std::min(size,
                     b + static_cast<std::size_t>(std::countr_zero(others)));
        break;
      }
      i = b + 64;
    }
    if (i > size) i = size;
    const WordPlace place{line_,
                          columns_.column_of(offset_ + start, block, offset_)};
    const std::size_t length = i - start;
    if (i == size) {
      // The word may go on in the next block.
      in_word_ = true;
      long_word_ = false;
      place_ = place;
      carry_size_ = 0;
      extend(block + start, length, sink);
      break;
    }
    if (length <= static_cast<std::size_t>(kMaxWord)) {
      sink.word(block + start, length, size - start, place);
    } else {
      sink.long_word_begin(place);
      sink.long_word_bytes(block + start, length);
      sink.long_word_end();
    }
  }
  columns_.count_to(offset_ + size, block, offset_);
  offset_ += size;
}

template <typename Sink>
void WordScanner::end_carried_word(Sink& sink) {
  in_word_ = false;
  if (long_word_) {
    sink.long_word_end();
  } else {
    std::memset(carry_ + carry_size_, 0, kCarryRoom - carry_size_);
    sink.word(carry_, carry_size_, kCarryRoom, place_);
  }
}

template <typename Sink>
void WordScanner::finish(Sink& sink) {
  if (in_word_) end_carried_word(sink);
}

#endif  // SPELLCHECK_LIST_LIST_SCANNER_H_
