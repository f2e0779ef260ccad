/*
 * Converts between the protocol's positions and byte offsets, and holds a document's text in a
 * growing block. offset_of walks the text from its start to find a position's offset;
 * PositionCursor goes the other way and keeps its place between calls. TextDocument edits by byte
 * offsets, so a client's range passes through offset_of before replace.
 */
#include "spellcheck_lsp/text_document.h"

#include <cstdlib>
#include <cstring>

namespace {

// The UTF-16 code units of the code point whose UTF-8 sequence begins with
// `lead`; 0 for a continuation byte, which belongs to the code point
// before it.
unsigned utf16_units(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  return lead >= 0xF0 ? 2 : 1;
}

// In UTF-8 a continuation byte counts one like the others, so a sequence adds its full length; in
// UTF-16 only its lead byte adds anything.
unsigned characters_of(unsigned char byte, PositionEncoding encoding) {
  return encoding == PositionEncoding::kUtf8 ? 1 : utf16_units(byte);
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::uint64_t characters_in(std::string_view bytes, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return bytes.size();
  std::uint64_t n = 0;
  for (const char c : bytes) n += utf16_units(static_cast<unsigned char>(c));
  return n;
}

std::size_t offset_of(std::string_view text, TextPosition position,
                      PositionEncoding encoding, PositionFit* fit) {
  PositionFit found = PositionFit::kInside;
  std::size_t at = 0;
  const std::size_t size = text.size();
  // The start of the line.
  for (std::uint64_t line = 0; line < position.line; ++line) {
    while (at < size && text[at] != '\n' && text[at] != '\r') ++at;
    if (at == size) {
      if (fit != nullptr) *fit = PositionFit::kPastText;
      return size;
    }
    at += (text[at] == '\r' && at + 1 < size && text[at + 1] == '\n') ? 2 : 1;
  }
  // The character in it.
  std::uint64_t counted = 0;
  while (counted < position.character) {
    // Tested only while characters are left to count, so a position exactly at the line's end
    // stays kInside.
    if (at == size || text[at] == '\n' || text[at] == '\r') {
      found = PositionFit::kPastLine;
      break;
    }
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t end = at + 1;
    while (end < size && is_continuation(static_cast<unsigned char>(text[end])))
      ++end;
    std::uint64_t units =
        encoding == PositionEncoding::kUtf8
            ? end - at
            : (utf16_units(lead) == 0 ? 1 : utf16_units(lead));
    // For character 2 of "x😀y" in UTF-16, x makes counted 1 and the next code point adds 2; 3 is
    // past 2, so the offset stays at 1, where that code point starts.
    if (counted + units > position.character) break;  // inside a code point
    counted += units;
    at = end;
  }
  if (fit != nullptr) *fit = found;
  return at;
}

// Goes on from where the last call stopped; a lower offset would get the last position again.
TextPosition PositionCursor::position_of(std::size_t offset) {
  if (offset > text_.size()) offset = text_.size();
  while (offset_ < offset) {
    const char c = text_[offset_];
    // The "\r" of "\r\n" counts nothing and leaves the new line to the "\n", so both bytes have
    // the position of the line's end.
    if (c == '\n' || (c == '\r' && (offset_ + 1 == text_.size() ||
                                    text_[offset_ + 1] != '\n'))) {
      ++position_.line;
      position_.character = 0;
    } else if (c != '\r') {
      position_.character +=
          characters_of(static_cast<unsigned char>(c), encoding_);
    }
    ++offset_;
  }
  return position_;
}

TextDocument::~TextDocument() { std::free(data_); }

// The byte after the text is counted in capacity_ as room for the final NUL.
void TextDocument::adopt(char* block, std::size_t size) {
  std::free(data_);
  data_ = block;
  size_ = size;
  capacity_ = size + 1;
}

// The copy is made before adopt frees the old block, so `text` may be a view of the present text.
bool TextDocument::assign(std::string_view text) {
  char* block = static_cast<char*>(std::malloc(text.size() + 1));
  if (block == nullptr) return false;
  std::memcpy(block, text.data(), text.size());
  block[text.size()] = '\0';
  adopt(block, text.size());
  return true;
}

// `replacement` must not point into this text, which realloc and memmove may shift before it is
// copied.
bool TextDocument::replace(std::size_t start, std::size_t end,
                           std::string_view replacement) {
  const std::size_t removed = end - start;
  const std::size_t new_size = size_ - removed + replacement.size();
  if (new_size + 1 > capacity_) {
    // Grown by half again, so that a run of typed characters copies the
    // text a few times only.
    std::size_t capacity = new_size + 1 + new_size / 2;
    // A failed realloc leaves the old block valid, so the exact size can still be tried: for 100
    // bytes first 151, then 101.
    char* block = static_cast<char*>(std::realloc(data_, capacity));
    if (block == nullptr) {
      capacity = new_size + 1;
      block = static_cast<char*>(std::realloc(data_, capacity));
      if (block == nullptr) return false;
    }
    data_ = block;
    capacity_ = capacity;
  }
  // The tail moves first, or a longer replacement would overwrite it. Replacing [1, 2) of "abcd"
  // with "XYZ" moves "cd" from 2 to 4, then fills 1 to 3.
  std::memmove(data_ + start + replacement.size(), data_ + end, size_ - end);
  if (!replacement.empty()) {
    std::memcpy(data_ + start, replacement.data(), replacement.size());
  }
  size_ = new_size;
  data_[size_] = '\0';
  return true;
}
