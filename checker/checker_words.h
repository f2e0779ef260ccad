// The checker's words: the ASCII classes and the fold to lower case, the
// word order of the dictionary, the white-space-delimited word read of the
// checker's files and the cutting of a text piece into words. One
// definition of each, shared by the checker programs and dictsort.
#ifndef CHECKER_CHECKER_WORDS_H_
#define CHECKER_CHECKER_WORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The six white-space bytes of the checker's files: 0x09-0x0D and 0x20.
constexpr bool is_space_byte(unsigned char c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

// The word characters of a text: the 62 ASCII letters and digits. Every
// other byte (0x80-0xFF included) separates words.
inline constexpr std::array<bool, 256> kWordChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] = (c >= '0' && c <= '9') ||
                                         (c >= 'A' && c <= 'Z') ||
                                         (c >= 'a' && c <= 'z');
  }
  return table;
}();

constexpr bool is_word_byte(unsigned char c) { return kWordChars[c]; }

// A-Z to a-z; every other byte stays as it is.
constexpr unsigned char fold_byte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

// The checker's word order: byte by byte with A-Z folded to a-z, bytes
// compared as unsigned values, a proper prefix first. Returns -1, 0 or +1.
int compare_words(std::string_view a, std::string_view b);

// Finds the next word of the zero-terminated `piece` from `*scan`: sets
// `*word_start` to its first byte and `*scan` past its last, and returns
// its length (which may exceed the longest word looked up). Returns 0,
// leaving `*scan` on the terminating zero, when the piece holds no further
// word.
inline int find_word(const char* piece, int* scan, int* word_start) {
  int pos = *scan;
  while (!kWordChars[static_cast<unsigned char>(piece[pos])]) {
    if (piece[pos] == '\0') {
      *scan = pos;
      return 0;
    }
    ++pos;
  }
  *word_start = pos;
  const int start = pos;
  while (kWordChars[static_cast<unsigned char>(piece[pos])]) ++pos;
  *scan = pos;
  return pos - start;
}

// The part of a white-space-delimited token that counts as the word: a NUL
// byte ends a word as stored and compared, although a read moves past the
// whole token.
inline std::string_view word_of_token(std::string_view token) {
  return token.substr(0, token.find('\0'));
}

// Reads the next white-space-delimited token of `bytes` from `*pos`: skips
// white space, then takes bytes up to the next white-space byte or the end.
// `*pos` is left on the byte that ended the token. Returns false, with
// `*pos` at the end, when the bytes end before a token begins.
inline bool read_token(std::string_view bytes, std::uint64_t* pos,
                       std::string_view* token) {
  std::uint64_t p = *pos;
  const std::uint64_t n = bytes.size();
  while (p < n && is_space_byte(static_cast<unsigned char>(bytes[p]))) ++p;
  if (p >= n) {
    *pos = n;
    return false;
  }
  const std::uint64_t start = p;
  while (p < n && !is_space_byte(static_cast<unsigned char>(bytes[p]))) ++p;
  *token = bytes.substr(start, p - start);
  *pos = p;
  return true;
}

#endif  // CHECKER_CHECKER_WORDS_H_
