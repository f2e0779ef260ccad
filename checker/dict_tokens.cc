/*
 * Finds the next token when it, or the white space before it, runs past the window, and checks
 * that a given word stands at an offset. The token read skips white space window by window, tries
 * to take the token whole from one window, and otherwise keeps a copied prefix and scans on for
 * the end. The word check gets its token through next_token, so both agree on where a word ends. A
 * load may replace the window's bytes, so pointers into them are taken again after it.
 */
#include "checker/dict_tokens.h"

#include <cstring>

#include "checker/checker_words.h"

bool next_token_slowly(DictBytes& dict, std::uint64_t* pos, DictToken* token,
                       std::uint64_t* line_feeds) {
  std::uint64_t p = *pos;
  // Skips the white space, window by window.
  for (;;) {
    if (p >= dict.size()) {
      *pos = dict.size();
      return false;
    }
    if (!dict.in_window(p) && !dict.load(p)) {
      *pos = dict.size();
      return false;
    }
    const char* at = dict.window_data() + (p - dict.window_start());
    const char* const end = dict.window_data() + dict.window_size();
    // Counting starts afresh from *pos: the inline read adds its count only when it succeeds, so
    // no line feed is counted twice.
    if (line_feeds != nullptr) {
      while (at < end && is_space_byte(static_cast<unsigned char>(*at))) {
        *line_feeds += *at == '\n';
        ++at;
      }
    } else {
      while (at < end && is_space_byte(static_cast<unsigned char>(*at))) ++at;
    }
    p = dict.window_start() +
        static_cast<std::uint64_t>(at - dict.window_data());
    if (at < end) break;
  }
  // A token that does not end inside the window is read again from a
  // window that starts with it; one longer than the window is kept cut.
  token->start = p;
  token->cut = false;
  for (bool moved = false;; moved = true) {
    const char* const first = dict.window_data() + (p - dict.window_start());
    const char* const end = dict.window_data() + dict.window_size();
    const char* const at = reinterpret_cast<const char*>(
        token_end(reinterpret_cast<const unsigned char*>(first),
                  reinterpret_cast<const unsigned char*>(end)));
    // A token that touches the window's end may go on past it, unless the window reaches the end
    // of the dictionary.
    const bool whole =
        at < end || dict.window_start() + dict.window_size() >= dict.size();
    if (whole) {
      const std::size_t n = static_cast<std::size_t>(at - first);
      token->end = p + n;
      std::string_view word(first, n);
      if (dict.may_hold_nul()) word = word_of_token(word);
      token->word = word;
      token->word_size = word.size();
      *pos = token->end;
      return true;
    }
    if (moved || p == dict.window_start()) break;  // longer than the window
    if (!dict.load(p)) {
      *pos = dict.size();
      return false;
    }
  }
  // From the window's start on: keep the first bytes, then find the end
  // and the first NUL byte window by window.
  std::size_t kept = dict.window_size() < DictToken::kPrefixBytes
                         ? dict.window_size()
                         : DictToken::kPrefixBytes;
  std::memcpy(token->prefix, dict.window_data(), kept);
  // No byte has the offset dict.size(), so here it means that no NUL byte was found.
  std::uint64_t nul = dict.size();
  if (const void* z = std::memchr(token->prefix, 0, kept)) {
    kept =
        static_cast<std::size_t>(static_cast<const char*>(z) - token->prefix);
  }
  std::uint64_t q = p;
  for (;;) {
    if (!dict.in_window(q) && !dict.load(q)) break;
    const char* const first = dict.window_data() + (q - dict.window_start());
    const char* const end = dict.window_data() + dict.window_size();
    const char* at = first;
    while (at < end && !is_space_byte(static_cast<unsigned char>(*at))) {
      if (*at == '\0' && nul == dict.size()) {
        nul = dict.window_start() +
              static_cast<std::uint64_t>(at - dict.window_data());
      }
      ++at;
    }
    q = dict.window_start() +
        static_cast<std::uint64_t>(at - dict.window_data());
    if (at < end || q >= dict.size()) break;
  }
  token->end = q;
  // With p = 1000, q = 41000 and a NUL byte at 1200, word_size is 200; 128 bytes kept make the
  // token cut. With the NUL byte at 1050, word_size and kept are both 50, so the word is whole
  // although its token is not.
  token->word_size = (nul < q ? nul : q) - p;
  // The view points into the token's own prefix, so it outlasts later loads but not the token.
  token->word = std::string_view(token->prefix, kept);
  token->cut = token->word_size > kept;
  *pos = q;
  return true;
}

bool names_word_slowly(DictBytes& dict, std::uint64_t offset,
                       std::string_view word) {
  if (offset >= dict.size()) return false;
  if (offset > 0) {
    char around[2];
    if (dict.read_at(offset - 1, around, 2) != 2) return false;
    if (!is_space_byte(static_cast<unsigned char>(around[0])) &&
        !is_space_byte(static_cast<unsigned char>(around[1]))) {
      return false;
    }
  }
  std::uint64_t pos = offset;
  DictToken token;
  if (!next_token(dict, &pos, &token) || token.word_size != word.size()) {
    return false;
  }
  if (!token.cut) return compare_words(token.word, word) == 0;
  // A word longer than the window, compared piece by piece.
  std::size_t same = 0;
  // Reads from token.start, since offset may lie on white space before the word.
  dict.for_each_piece(token.start, word.size(), [&](std::string_view piece) {
    // (piece.size() <= word.size() - same: no more than asked for.)
    if (compare_words(piece, {word.data() + same, piece.size()}) != 0) {
      return false;
    }
    same += piece.size();
    return true;
  });
  // Falls short when a piece differs or the reading ends early.
  return same == word.size();
}
