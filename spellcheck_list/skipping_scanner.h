// The tokenizer of spellcheck-list's default reading: the words of a text,
// handed over in blocks of any size, with their line and byte column as
// WordScanner gives them, but without the words that an ASCII word list
// cannot judge:
//   - a word that holds a digit (2022, 3rd, x86);
//   - the parts of a URL, from "scheme://" (the scheme being the letters,
//     digits and + - . before "://") or "www." (not after a letter or
//     digit) to the next white space, and of an e-mail address, from its
//     name (the letters, digits and . _ % + - before "@") to the next white
//     space, when a letter or digit follows the "@";
//   - a word that touches a letter outside ASCII (cafe with an accent).
// Bytes of 0x80 and above are read as UTF-8: a valid sequence of a code
// point in kSeparatingCodePoints separates words as ASCII punctuation
// does; any other code point, and a byte that begins no valid sequence,
// counts as a letter that makes its word foreign.
//
// The text is cut into fields, the runs of bytes between ASCII white space
// (where an address ends); a field is judged whole, in place where it lies
// in a block, or put together in memory where it runs across blocks. A
// field that cannot be held for lack of memory is judged in parts, and
// memory_short() tells of it.
#ifndef SPELLCHECK_LIST_SKIPPING_SCANNER_H_
#define SPELLCHECK_LIST_SKIPPING_SCANNER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/byte_buffer.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "spellcheck_list/list_scanner.h"
#include "spellcheck_list/text_columns.h"

namespace skipping_scanner_internal {

enum ByteClass : unsigned char {
  kSeparator = 0,  // ASCII punctuation, controls
  kLetter = 1,
  kDigit = 2,
  kHigh = 4,   // 0x80-0xFF: part of a UTF-8 sequence, or invalid
  kSpace = 8,  // ASCII white space, which ends a field
};

constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t c = 0; c < 256; ++c) {
    unsigned char cls = kSeparator;
    if (c >= '0' && c <= '9') {
      cls = kDigit;
    } else if (kWordChars[c]) {
      cls = kLetter;
    } else if (c >= 0x80) {
      cls = kHigh;
    } else if (is_space_byte(static_cast<unsigned char>(c))) {
      cls = kSpace;
    }
    table[c] = cls;
  }
  return table;
}();

inline unsigned char class_of(char c) {
  return kClasses[static_cast<unsigned char>(c)];
}

// What the scan of a field notes of its bytes, so that a field of ASCII
// letters and punctuation alone takes the short way.
enum FieldMark : unsigned char {
  kPlain = 0,
  kEndsField = 1,    // ASCII white space
  kAddressMark = 2,  // ':' or '@'
  kDot = 4,          // '.', which ends "www."
  kLetterW = 8,      // 'w' or 'W'
  kNotLetter = 16,   // a digit, or a byte of 0x80 or above
  kLetterMark = 32,  // an ASCII letter
  kAllMarks = 0xFE,  // what a field whose bytes were not looked at may hold
};

constexpr std::array<unsigned char, 256> kFieldMarks = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t c = 0; c < 256; ++c) {
    unsigned char mark = kPlain;
    if (kClasses[c] == kSpace) mark = kEndsField;
    if (kClasses[c] == kDigit || kClasses[c] == kHigh) mark = kNotLetter;
    if (c == ':' || c == '@') mark = kAddressMark;
    if (c == '.') mark = kDot;
    if (kClasses[c] == kLetter) mark = kLetterMark;
    if (c == 'w' || c == 'W') mark = kLetterW | kLetterMark;
    table[c] = mark;
  }
  return table;
}();

inline unsigned char mark_of(char c) {
  return kFieldMarks[static_cast<unsigned char>(c)];
}

// Where the first URL or e-mail address of `field` (no white space in it)
// begins: field.size() when it holds none.
std::size_t address_start(std::string_view field);

// The UTF-8 unit at field[at] (a byte of 0x80 or above): returns the
// length of the valid sequence that begins there and fits the field, with
// *separates telling whether its code point separates words; or 1, with
// *separates false, for a byte that begins no valid sequence.
std::size_t utf8_unit(std::string_view field, std::size_t at, bool* separates);

}  // namespace skipping_scanner_internal

class SkippingScanner {
 public:
  // Columns in bytes, as the pipe protocol's offsets count, unless told.
  explicit SkippingScanner(ColumnUnit unit = ColumnUnit::kByte)
      : columns_(unit) {}
  SkippingScanner(const SkippingScanner&) = delete;
  SkippingScanner& operator=(const SkippingScanner&) = delete;

  // Scans the next `size` bytes of the text; the Sink is WordScanner's.
  template <typename Sink>
  void scan(const char* block, std::size_t size, Sink& sink);
  // Ends the text: judges the field that its last bytes hold, if any.
  template <typename Sink>
  void finish(Sink& sink);

  // Whether a field too long for the memory left was judged in parts, so
  // that a word may have been cut or an address missed.
  bool memory_short() const { return memory_short_; }

 private:
  // Hands over the words of the field `data[0..size)`, which begins at
  // text offset `offset` on the current line; `readable` bytes from data
  // on may be read. `marks` holds the FieldMarks of its bytes, or more.
  template <typename Sink>
  void judge_field(const char* data, std::size_t size, std::size_t readable,
                   std::uint64_t offset, unsigned marks, Sink& sink);
  // Hands over the word data[start..end) of a field at `offset`.
  template <typename Sink>
  void hand_over(const char* data, std::size_t start, std::size_t end,
                 std::size_t readable, std::uint64_t offset, Sink& sink);
  // Adds `data[0..size)` to the field held across blocks; where it cannot
  // be held, judges what is held and then the bytes, each as a field.
  template <typename Sink>
  void hold(const char* data, std::size_t size, std::uint64_t offset,
            Sink& sink);

  std::uint64_t offset_ = 0;  // of the block's first byte in the text
  std::uint64_t line_ = 1;    // line of the next byte
  TextColumns columns_;
  // The field that the last block ended inside, if any.
  bool in_field_ = false;
  std::uint64_t field_offset_ = 0;
  ByteBuffer held_;
  bool memory_short_ = false;
};

template <typename Sink>
[[gnu::always_inline]] inline void SkippingScanner::hand_over(
    const char* data, std::size_t start, std::size_t end, std::size_t readable,
    std::uint64_t offset, Sink& sink) {
  const std::size_t length = end - start;
  const WordPlace place{line_,
                        columns_.column_of(offset + start, data, offset)};
  if (length <= static_cast<std::size_t>(kMaxWord)) {
    sink.word(data + start, length, readable - start, place);
  } else {
    sink.long_word_begin(place);
    sink.long_word_bytes(data + start, length);
    sink.long_word_end();
  }
}

template <typename Sink>
void SkippingScanner::judge_field(const char* data, std::size_t size,
                                  std::size_t readable, std::uint64_t offset,
                                  unsigned marks, Sink& sink) {
  using namespace skipping_scanner_internal;
  // The words from the first address on are not judged.
  std::size_t end = size;
  if ((marks & kAddressMark) != 0 ||
      (marks & (kDot | kLetterW)) == (kDot | kLetterW)) {
    end = address_start(std::string_view(data, size));
  }
  std::size_t i = 0;
  if ((marks & kNotLetter) == 0) {
    // ASCII letters and punctuation alone: every run of letters is a word.
    while (i < end) {
      if (class_of(data[i]) != kLetter) {
        ++i;
        continue;
      }
      const std::size_t start = i;
      while (++i < end && class_of(data[i]) == kLetter) {
      }
      hand_over(data, start, i, readable, offset, sink);
    }
    return;
  }
  const std::string_view field(data, end);
  while (i < end) {
    unsigned char cls = class_of(data[i]);
    std::size_t unit = 1;
    bool separates = cls == kSeparator;
    if (cls == kHigh) unit = utf8_unit(field, i, &separates);
    if (separates) {
      i += unit;
      continue;
    }
    // A run of letters and digits, of ASCII or not: `kinds` gathers the
    // classes of its units; only a run of ASCII letters alone is a word.
    const std::size_t start = i;
    unsigned kinds = 0;
    for (;;) {
      kinds |= cls;
      i += unit;
      if (i == end) break;
      cls = class_of(data[i]);
      unit = 1;
      if (cls == kLetter || cls == kDigit) continue;
      if (cls == kSeparator) break;
      unit = utf8_unit(field, i, &separates);
      if (separates) break;
    }
    if (kinds == kLetter) hand_over(data, start, i, readable, offset, sink);
  }
}

template <typename Sink>
void SkippingScanner::hold(const char* data, std::size_t size,
                           std::uint64_t offset, Sink& sink) {
  if (size == 0 || held_.append(data, size)) return;
  memory_short_ = true;
  judge_field(held_.view().data(), held_.size(), held_.size(), field_offset_,
              skipping_scanner_internal::kAllMarks, sink);
  columns_.count_to(field_offset_ + held_.size(), held_.view().data(),
                    field_offset_);
  held_.clear();
  judge_field(data, size, size, offset, skipping_scanner_internal::kAllMarks,
              sink);
  columns_.count_to(offset + size, data, offset);
  field_offset_ = offset + size;
}

// Kept out of line, as WordScanner::scan is.
template <typename Sink>
[[gnu::noinline]] void SkippingScanner::scan(const char* block,
                                             std::size_t size, Sink& sink) {
  using namespace skipping_scanner_internal;
  std::size_t i = 0;
  if (in_field_) {
    while (i < size && mark_of(block[i]) != kEndsField) ++i;
    hold(block, i, offset_, sink);
    if (i < size) {
      in_field_ = false;
      judge_field(held_.view().data(), held_.size(), held_.size(),
                  field_offset_, kAllMarks, sink);
      columns_.count_to(field_offset_ + held_.size(), held_.view().data(),
                        field_offset_);
      held_.clear();
    }
  }
  while (i < size) {
    while (mark_of(block[i]) == kEndsField) {
      if (block[i] == '\n') {
        ++line_;
        columns_.line_starts(offset_ + i + 1);
      }
      if (++i == size) break;
    }
    if (i == size) break;
    // Most fields are a word, alone or with punctuation after it: its
    // letters are taken first, and the marks of the rest tell whether the
    // field holds anything more.
    const std::size_t start = i;
    while (class_of(block[i]) == kLetter && ++i < size) {
    }
    const std::size_t letters_end = i;
    unsigned marks = kPlain;
    if (letters_end - start == 3 && (block[start] | 0x20) == 'w' &&
        (block[start + 1] | 0x20) == 'w' && (block[start + 2] | 0x20) == 'w') {
      marks = kLetterW;
    }
    for (unsigned mark; i < size && (mark = mark_of(block[i])) != kEndsField;
         ++i) {
      marks |= mark;
    }
    if (i == size) {
      // The field may go on in the next block.
      in_field_ = true;
      field_offset_ = offset_ + start;
      held_.clear();
      hold(block + start, i - start, offset_ + start, sink);
      break;
    }
    if ((marks & ~unsigned{kDot}) == kPlain) {
      if (letters_end > start) {
        hand_over(block, start, letters_end, size, offset_, sink);
      }
    } else {
      // The field is judged in its own bytes: those before it are counted
      // first.
      columns_.count_to(offset_ + start, block, offset_);
      judge_field(block + start, i - start, size - start, offset_ + start,
                  marks, sink);
    }
  }
  // The bytes of a field held across blocks are counted when it is judged.
  columns_.count_to(in_field_ ? field_offset_ : offset_ + size, block, offset_);
  offset_ += size;
}

template <typename Sink>
void SkippingScanner::finish(Sink& sink) {
  if (!in_field_) return;
  in_field_ = false;
  judge_field(held_.view().data(), held_.size(), held_.size(), field_offset_,
              skipping_scanner_internal::kAllMarks, sink);
  held_.clear();
}

#endif  // SPELLCHECK_LIST_SKIPPING_SCANNER_H_
