// The white-space-delimited tokens of the dictionary's stored bytes, read
// through its window: the token read of every reader of `dict` that needs
// a token's place (the index, its check, the word table's structures), and
// the rule that an index line names the token at its offset.
#ifndef CHECKER_DICT_TOKENS_H_
#define CHECKER_DICT_TOKENS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "checker/checker_words.h"
#include "checker/dict_bytes.h"

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of `x` that is not zero.
constexpr std::uint64_t nonzero_bytes(std::uint64_t x) {
  return (((x & ~kHighs) + ~kHighs) | x) & kHighs;
}

// The high bit of every white-space byte of `x` (0x09-0x0D, 0x20), and of
// every NUL byte when `with_nul`. Exact for every byte.
constexpr std::uint64_t space_bytes(std::uint64_t x, bool with_nul) {
  const std::uint64_t low7 = x & ~kHighs;
  const std::uint64_t in_range =
      (low7 + (0x80 - 0x09) * kOnes) & ~(low7 + (0x80 - 0x0E) * kOnes);
  const std::uint64_t blank = ~nonzero_bytes(x ^ (0x20 * kOnes)) & kHighs;
  const std::uint64_t nul = with_nul ? ~nonzero_bytes(x) & kHighs : 0;
  return ((in_range & ~x & kHighs) | blank | nul) & kHighs;
}

// The first white-space byte from `at` on, or `end` when there is none
// before it: where a token that goes on at `at` ends. Eight bytes at a
// time where eight can be read.
inline const unsigned char* token_end(const unsigned char* at,
                                      const unsigned char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - at >= 8) {
      std::uint64_t x;
      std::memcpy(&x, at, 8);
      const std::uint64_t spaces = space_bytes(x, false);
      if (spaces != 0) return at + std::countr_zero(spaces) / 8;
      at += 8;
    }
  }
  while (at < end && !is_space_byte(*at)) ++at;
  return at;
}

// One white-space-delimited token of the dictionary.
struct DictToken {
  // The longest part of a token that a token held in the window keeps
  // when the token does not fit the window; more than any word that is
  // looked up, so that a comparison with such a word is decided in it.
  static constexpr std::size_t kPrefixBytes = 128;

  std::uint64_t start = 0;      // offset of its first byte
  std::uint64_t end = 0;        // offset of the byte after it
  std::uint64_t word_size = 0;  // its bytes up to a NUL byte: the word
  // The word (the bytes before a NUL byte), whole, or its first bytes when
  // `cut`: at least kPrefixBytes of them then. Valid until the next read.
  std::string_view word;
  bool cut = false;
  char prefix[kPrefixBytes];
};

// The white-space-delimited token read of `dict`: skips white space from
// `*pos`, then takes the bytes up to the next white-space byte or the end.
// `*pos` is left on the byte that ended the token. Returns false, with
// `*pos` at the end, when the bytes end before a token begins. Adds the
// line feeds skipped to `*line_feeds` when it is given.
//
// Inline for a token that lies whole in the window with the white space
// before it, as almost every token does; next_token_slowly reads on
// otherwise.
bool next_token_slowly(DictBytes& dict, std::uint64_t* pos, DictToken* token,
                       std::uint64_t* line_feeds);
inline bool next_token(DictBytes& dict, std::uint64_t* pos, DictToken* token,
                       std::uint64_t* line_feeds = nullptr) {
  const std::uint64_t p = *pos;
  if (dict.in_window(p)) {
    const auto* const data =
        reinterpret_cast<const unsigned char*>(dict.window_data());
    const unsigned char* const end = data + dict.window_size();
    const unsigned char* first = data + (p - dict.window_start());
    std::uint64_t feeds = 0;
    while (first < end && kSpaceBytes[*first]) {
      feeds += *first == '\n';
      ++first;
    }
    const unsigned char* const last = token_end(first, end);
    if (first < end &&
        (last < end ||
         dict.window_start() + dict.window_size() >= dict.size())) {
      token->start =
          dict.window_start() + static_cast<std::uint64_t>(first - data);
      token->end = token->start + static_cast<std::uint64_t>(last - first);
      std::string_view word(reinterpret_cast<const char*>(first),
                            static_cast<std::size_t>(last - first));
      if (dict.may_hold_nul()) word = word_of_token(word);
      token->word = word;
      token->word_size = word.size();
      token->cut = false;
      if (line_feeds != nullptr) *line_feeds += feeds;
      *pos = token->end;
      return true;
    }
  }
  return next_token_slowly(dict, pos, token, line_feeds);
}

// names_word_at through the window, or at an offset past the end.
bool names_word_slowly(DictBytes& dict, std::uint64_t offset,
                       std::string_view word);

// Whether `offset` is not inside a token (it is 0, or has a white-space
// byte at it or just before it) and the word read from it (up to a NUL
// byte) compares equal to `word`, as an index line must name it (an empty
// word: the token begins with a NUL byte).
// `readable` bytes may be read from word.data() on (at least its size).
inline bool names_word_at(DictBytes& dict, std::uint64_t offset,
                          std::string_view word, std::size_t readable) {
  if (dict.windowed() || offset >= dict.size()) {
    return names_word_slowly(dict, offset, word);
  }
  const unsigned char* p =
      reinterpret_cast<const unsigned char*>(dict.window_data()) + offset;
  std::size_t left = static_cast<std::size_t>(dict.size() - offset);
  if (kSpaceBytes[*p]) {
    std::size_t skipped = 1;
    while (skipped < left && kSpaceBytes[p[skipped]]) ++skipped;
    p += skipped;
    left -= skipped;
  } else if (offset > 0 && !kSpaceBytes[p[-1]]) {
    return false;
  }
  const std::size_t n = word.size();
  // An empty word names a token that begins with a NUL byte.
  if (n == 0) return left > 0 && *p == 0;
  if (left < n) return false;
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time, as far as eight can be read on both sides;
    // the last group masked to the word's end.
    const std::size_t most = left < readable ? left : readable;
    while (i + 8 <= most) {
      std::uint64_t x;
      std::uint64_t y;
      std::memcpy(&x, p + i, 8);
      std::memcpy(&y, w + i, 8);
      const std::size_t rest = n - i;
      const std::uint64_t mask =
          rest >= 8 ? ~std::uint64_t{0} : ~std::uint64_t{0} >> (64 - 8 * rest);
      // The bytes as stored first: an index written by the checker
      // holds them so; folding is for one edited by hand.
      if (((x ^ y) & mask) != 0) [[unlikely]] {
        if (((fold_eight_bytes(x) ^ fold_eight_bytes(y)) & mask) != 0) {
          return false;
        }
      }
      if (rest <= 8) return left == n || kSpaceBytes[p[n]] || p[n] == 0;
      i += 8;
    }
  }
  for (; i < n; ++i) {
    if (fold_byte(p[i]) != fold_byte(w[i])) return false;
  }
  return left == n || kSpaceBytes[p[n]] || p[n] == 0;
}

#endif  // CHECKER_DICT_TOKENS_H_
