// The text of an open document as the language server holds it: UTF-8
// bytes in one block from malloc, changed in place by the client's edits,
// and the positions of the protocol (a line and a character in it) read
// and made in the encoding negotiated at the start. Lines end at "\n",
// "\r\n" or a lone "\r"; a character counts UTF-16 code units (a code
// point above U+FFFF counts two) or UTF-8 bytes.
#ifndef SPELLCHECK_LSP_TEXT_DOCUMENT_H_
#define SPELLCHECK_LSP_TEXT_DOCUMENT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class PositionEncoding { kUtf16, kUtf8 };

struct TextPosition {
  std::uint64_t line = 0;
  std::uint64_t character = 0;
};

// How a position was found in a text.
enum class PositionFit {
  kInside,    // the position names a place in the text
  kPastLine,  // the character lies past its line's end: the line's end
  kPastText,  // the line lies past the last line: the text's end
};

// The byte offset in `text` of `position`. A character past the end of
// its line stands for the line's end, as the protocol says; a line past
// the last stands for the end of the text; a character inside a code
// point stands for the code point's start. *fit, when given, says which.
std::size_t offset_of(std::string_view text, TextPosition position,
                      PositionEncoding encoding, PositionFit* fit = nullptr);

// Turns ascending byte offsets of one text into positions, in one pass
// over the text however many offsets are asked for.
class PositionCursor {
 public:
  PositionCursor(std::string_view text, PositionEncoding encoding)
      : text_(text), encoding_(encoding) {}
  // The position of byte `offset` (at most the text's size).
  // REQUIRES: offset is not below the offset asked for before.
  TextPosition position_of(std::size_t offset);

 private:
  std::string_view text_;
  PositionEncoding encoding_;
  std::size_t offset_ = 0;
  TextPosition position_{};
};

// The characters that the UTF-8 bytes `bytes` count in `encoding`.
std::uint64_t characters_in(std::string_view bytes, PositionEncoding encoding);

// The text of a document, edited in place.
class TextDocument {
 public:
  TextDocument() = default;
  ~TextDocument();
  TextDocument(const TextDocument&) = delete;
  TextDocument& operator=(const TextDocument&) = delete;

  std::string_view text() const { return {data_, size_}; }

  // Takes over `block` (from malloc, `size` bytes followed by at least
  // one more) as the whole text.
  void adopt(char* block, std::size_t size);
  // Replaces the whole text with a copy of `text`. False, with the text as
  // it was, when there is no memory for it.
  bool assign(std::string_view text);
  // Replaces the bytes [start, end) with `replacement`. False, with the
  // text as it was, when there is no memory for it.
  // REQUIRES: start <= end <= text().size().
  bool replace(std::size_t start, std::size_t end,
               std::string_view replacement);

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

#endif  // SPELLCHECK_LSP_TEXT_DOCUMENT_H_
