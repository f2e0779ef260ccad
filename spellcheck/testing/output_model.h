// A plain model of what check_file writes, for the tests and the fuzzers
// that compare the checker's output with it. Not part of the programs.
#ifndef SPELLCHECK_TESTING_OUTPUT_MODEL_H_
#define SPELLCHECK_TESTING_OUTPUT_MODEL_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "checker/checker_words.h"
#include "spellcheck/piece_limits.h"

inline bool model_is_word_char(char c) {
  return is_word_byte(static_cast<unsigned char>(c));
}

// What checking `text` as one file writes, when is_unknown(word) tells
// whether a whole run of letters and digits (of any length) is unknown:
// pieces of at most 99 bytes ending after a line feed, a carriage return
// and line feed counted as one byte and restored on output, a zero byte
// ending the text of its piece, and under a piece with an unknown word a
// marker line with `*` under each of its bytes (tabs and the line feed
// kept, blanks elsewhere).
template <typename IsUnknown>
std::string model_check_output(std::string_view text, IsUnknown is_unknown) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string raw;    // the piece as stored
    std::string piece;  // the piece as read: CR LF is one line feed
    bool crlf = false;
    while (i < text.size() &&
           piece.size() < static_cast<std::size_t>(kMaxPiece)) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        raw += "\r\n";
        piece += '\n';
        crlf = true;
        i += 2;
        break;
      }
      raw += text[i];
      piece += text[i];
      if (text[i++] == '\n') break;
    }
    const std::size_t nul = piece.find('\0');
    if (nul != std::string::npos) {
      piece.resize(nul);
      raw = piece;
      crlf = false;
    }
    out += raw;
    std::string marker;
    bool marked = false;
    for (std::size_t j = 0; j < piece.size();) {
      if (!model_is_word_char(piece[j])) {
        marker += piece[j] == '\t' || piece[j] == '\n' ? piece[j] : ' ';
        ++j;
        continue;
      }
      std::size_t end = j;
      while (end < piece.size() && model_is_word_char(piece[end])) ++end;
      const bool unknown =
          is_unknown(std::string_view(piece).substr(j, end - j));
      marker.append(end - j, unknown ? kMarker : ' ');
      marked = marked || unknown;
      j = end;
    }
    if (marked) {
      if (crlf) {
        marker.back() = '\r';
        marker.push_back('\n');
      }
      out += marker;
    }
  }
  return out;
}

#endif  // SPELLCHECK_TESTING_OUTPUT_MODEL_H_
