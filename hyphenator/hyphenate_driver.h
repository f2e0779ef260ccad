// The hyphenator's spine: the filter that cuts standard input into
// white-space-separated tokens and writes each on a line of its own, lowered
// and with a hyphen at every hyphenation point; find_hyphens, which decides
// whether a token is a word and runs the two hyphenation stages on it; the
// word state that the stages share; and the vowel helpers they both use.
//
// No bound is put on the length of a line or a token or on the number of
// hyphen positions: buffers grow to the longest token seen and are reused.
#ifndef HYPHENATOR_HYPHENATE_DRIVER_H_
#define HYPHENATOR_HYPHENATE_DRIVER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A position in the current token, counted from 0 at its first byte. Signed,
// because the stem end may come to rest one before the word.
using Position = std::ptrdiff_t;

// Where the word lies in the token and how much of it is still to be
// hyphenated.
struct WordSpan {
  Position first = 0;     // the word's first letter; always 0
  Position last = 0;      // the word's last letter, the token's last byte
  Position stem_end = 0;  // last letter of the stem still to be handled;
                          // first - 1 when no stem is left
};

// The hyphen positions of the current token. A position p means a hyphen
// before the byte at p; no position is ever 0, so a 0 entry ends the list.
// The stages append in descending order; close() and sort() then leave the
// positions ascending, followed by the terminating 0 entry.
struct HyphenList {
  std::vector<std::size_t> entries{0};  // positions, then a 0 entry
  std::size_t cursor = 0;               // index of the next free entry

  // Empties the list: entry 0 becomes the terminator.
  void reset();
  void append(std::size_t position);
  // Appends the terminating 0 entry.
  void close();
  // Puts the entries before the terminator into ascending order.
  // REQUIRES: close() was called.
  void sort();
  // The positions before the terminator.
  std::span<const std::size_t> positions() const;
};

// A word of at most kShortWordLetters letters, prepared for the fast forms
// of the stages (strip_short_suffixes, split_short_stem): its letters lowered
// and stored after kShortWordPad zero bytes, so that a stage may read up to
// eight bytes before any position without a bounds test, and a rule that
// would reach before the word meets zero bytes, which never match a letter.
// kShortWordSlack bytes after the longest word let the word be written
// eight and read sixteen bytes at a time; the bytes after the word's last
// group of eight are zero, and what they hold is never used.
// A set of positions of the word is a 64-bit mask, bit p for position p;
// positions run from 0 (first) to last.
constexpr std::size_t kShortWordLetters = 64;
constexpr std::size_t kShortWordPad = 8;
constexpr std::size_t kShortWordSlack = 16;
struct ShortWord {
  alignas(8) char bytes[kShortWordPad + kShortWordLetters + kShortWordSlack];
  Position last;         // the word's last letter; first is 0
  std::uint64_t vowels;  // the positions of its vowels

  const char* letters() const { return bytes + kShortWordPad; }
};

// Prepares `word` from `token`: lowers it into word.bytes after the zero
// pad and sets last and vowels. Returns true when every byte of the token is
// an ASCII letter; the lowered bytes are stored whatever they are.
// REQUIRES: 1 <= token.size() <= kShortWordLetters.
bool prepare_short_word(std::string_view token, ShortWord& word);

// The hyphen positions of a prepared word of at least 5 letters: those that
// find_hyphens lists for it, as a mask.
std::uint64_t short_word_hyphens(const ShortWord& word);

// Returns true for a, e, i, o, u and y in either case.
bool is_vowel(unsigned char c);

// Returns the greatest q with span.first <= q < p whose byte in `token` is a
// vowel, or nothing when there is none. The byte at p is not looked at.
std::optional<Position> previous_vowel(std::string_view token,
                                       const WordSpan& span, Position p);

// Fills `list` with the hyphen positions of `token`, ascending and closed by
// a 0 entry. A token qualifies when it is a run of at least 5 ASCII letters
// and nothing else; for any other token the list is left empty.
void find_hyphens(std::string_view token, WordSpan& span, HyphenList& list);

// Finds the next token of `line` at or after `scan`: skips white space
// (0x09-0x0D and 0x20), then takes the bytes up to the next white space or
// the end of the line and leaves `scan` on the byte that ended the token.
// Returns false when the line holds no further token.
bool next_token(std::string_view line, std::size_t& scan,
                std::string_view& token);

// Appends the output line of `token` to `out`: the token lowered (A-Z
// only), a '-' before each position that find_hyphens lists, a line feed.
void hyphenate_token(std::string_view token, WordSpan& span, HyphenList& list,
                     std::string& out);

// Reads the file descriptor `in_fd` in large blocks and writes the
// hyphenated tokens of its lines to `out_fd` in large blocks, holding no
// more than one token at a time. A zero byte ends its line: the bytes after
// it, up to the line feed, give nothing. Input that
// cannot be read counts as its end; failed writes are not noticed. Returns the
// exit status, always 0.
int hyphenate_stream(int in_fd, int out_fd);

#endif  // HYPHENATOR_HYPHENATE_DRIVER_H_
