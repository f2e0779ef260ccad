// The column of a word in its line, as the GNU coding standards count it
// for FILE:LINE:COLUMN: messages and as editors land on it (Emacs'
// compilation mode, Vim's %v): from 1, a tab advancing to the next
// multiple of 8 plus 1, a UTF-8 character one column or two for an East
// Asian wide or fullwidth one, any other byte (a byte of no valid UTF-8
// sequence) one. Or, for --column-unit=byte, the byte's position in its
// line from 1.
//
// The scanners hand it the text as it passes: each line's start, each
// word's offset, and the end of what they hand over of each block, so that
// every byte is counted once, whatever the blocks.
#ifndef SPELLCHECK_LIST_TEXT_COLUMNS_H_
#define SPELLCHECK_LIST_TEXT_COLUMNS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// Whether the code point takes two columns: the East Asian wide and
// fullwidth blocks (Hangul Jamo, CJK, kana, Hangul syllables, fullwidth
// forms, the emoji of the pictograph blocks, the supplementary ideographic
// planes).
inline bool is_wide_code_point(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x2FFFD) ||
         (c >= 0x30000 && c <= 0x3FFFD);
}

// How columns are counted: as the GNU standards count them, or in bytes.
enum class ColumnUnit { kGnu, kByte };

class TextColumns {
 public:
  explicit TextColumns(ColumnUnit unit) : bytes_(unit == ColumnUnit::kByte) {}

  // A line begins at text offset `offset`.
  void line_starts(std::uint64_t offset) {
    line_start_ = offset;
    counted_ = offset;
    column_ = 0;
    pending_ = 0;
  }

  // The column of the byte at text offset `offset` of the current line,
  // where `data` holds the text from offset `data_offset` on, up to
  // `offset` at least, and the bytes from the line's start to
  // `data_offset` have been counted (`data_offset` is at most where the
  // count stands). Offsets asked for do not go down within a line.
  std::uint64_t column_of(std::uint64_t offset, const char* data,
                          std::uint64_t data_offset) {
    if (bytes_) return offset - line_start_ + 1;
    count_to(offset, data, data_offset);
    // A sequence begun before a word is cut short by it: a column a byte.
    return column_ + (pending_ > 0 ? taken_ : 0) + 1;
  }

  // Counts the bytes of the line up to `offset`, which `data` (at
  // `data_offset`) holds: the text the scanner lets go of.
  void count_to(std::uint64_t offset, const char* data,
                std::uint64_t data_offset) {
    if (bytes_ || offset <= counted_) return;
    if (counted_ < data_offset) {
      // Bytes that were let go of uncounted (never, as the scanners hand
      // them over): a column each, so that no byte outside `data` is read.
      column_ += data_offset - counted_;
      counted_ = data_offset;
      pending_ = 0;
    }
    const char* p = data + (counted_ - data_offset);
    const char* end = data + (offset - data_offset);
    // ASCII without tabs, eight bytes at a time.
    while (pending_ == 0 && end - p >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p, 8);
      const std::uint64_t tabs = v ^ 0x0909090909090909u;
      const bool has_tab =
          ((tabs - 0x0101010101010101u) & ~tabs & 0x8080808080808080u) != 0;
      if ((v & 0x8080808080808080u) != 0 || has_tab) break;
      column_ += 8;
      p += 8;
    }
    // The few ASCII bytes without a tab before the next word, most often,
    // a column each without a call.
    if (pending_ == 0) {
      const char* q = p;
      while (q < end && static_cast<unsigned char>(*q) < 0x80 && *q != '\t') {
        ++q;
      }
      column_ += static_cast<std::uint64_t>(q - p);
      p = q;
    }
    for (; p < end; ++p) take(static_cast<unsigned char>(*p));
    counted_ = offset;
  }

 private:
  // Counts one byte.
  void take(unsigned char b) {
    if (pending_ > 0) {
      if ((b & 0xC0) == 0x80) {
        code_point_ = (code_point_ << 6) | (b & 0x3F);
        ++taken_;
        if (--pending_ > 0) return;
        // A whole sequence: one column, or two when wide; an overlong
        // form, a surrogate or a code point past U+10FFFF is no
        // character, and each of its bytes one column.
        if (code_point_ < least_ || code_point_ > 0x10FFFF ||
            (code_point_ >= 0xD800 && code_point_ <= 0xDFFF)) {
          column_ += taken_;
        } else {
          column_ += is_wide_code_point(code_point_) ? 2 : 1;
        }
        return;
      }
      // Cut short: its bytes are one column each.
      column_ += taken_;
      pending_ = 0;
    }
    if (b < 0x80) {
      column_ = b == '\t' ? (column_ / 8 + 1) * 8 : column_ + 1;
    } else if ((b & 0xE0) == 0xC0) {
      begin(1, 0x80, b & 0x1F);
    } else if ((b & 0xF0) == 0xE0) {
      begin(2, 0x800, b & 0x0F);
    } else if ((b & 0xF8) == 0xF0) {
      begin(3, 0x10000, b & 0x07);
    } else {
      ++column_;
    }
  }
  void begin(int continuations, char32_t least, char32_t bits) {
    pending_ = continuations;
    least_ = least;
    code_point_ = bits;
    taken_ = 1;
  }

  bool bytes_;
  std::uint64_t line_start_ = 0;
  std::uint64_t counted_ = 0;  // the bytes before it are counted
  std::uint64_t column_ = 0;   // the columns they take
  // A UTF-8 sequence begun and not ended: the continuation bytes still
  // wanted, the bytes taken, its bits so far, its least code point.
  int pending_ = 0;
  std::uint64_t taken_ = 0;
  char32_t code_point_ = 0;
  char32_t least_ = 0;
};

#endif  // SPELLCHECK_LIST_TEXT_COLUMNS_H_
