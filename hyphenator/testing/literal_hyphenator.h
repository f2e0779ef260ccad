// The hyphenator's stages and driver in their literal form: every step as
// the design states it, on the token's own bytes, with the suffix rules in
// their byte encoding and the pair scores packed two to a byte. Nothing
// here is fast; it is the model that the program's engine is compared with
// by the differential tests and the fuzzer. Test-only.
#ifndef HYPHENATOR_TESTING_LITERAL_HYPHENATOR_H_
#define HYPHENATOR_TESTING_LITERAL_HYPHENATOR_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hyphenator/prepared_word.h"  // Position, WordSpan

namespace literal {

bool is_letter(unsigned char c);
bool is_white_space(unsigned char c);
// Returns true for a, e, i, o, u and y in either case.
bool is_vowel(unsigned char c);

// The hyphen positions of the current token, as the stages append them:
// entries with a cursor, closed by a 0 entry and sorted by find_hyphens.
// It grows beyond 16 entries, since nothing is cut.
struct HyphenList {
  std::vector<std::size_t> entries{0};  // positions, then a 0 entry
  std::size_t cursor = 0;               // index of the next free entry

  // Empties the list: entry 0 becomes the terminator.
  void reset();
  void append(std::size_t position);
  // Appends the terminating 0 entry.
  void close();
  // Puts the entries before the terminator into ascending order, by passes
  // that swap neighbours until a pass swaps nothing.
  void sort();
  // The positions before the first 0 entry.
  std::span<const std::size_t> positions() const;
  // The positions in the order in which they were appended.
  std::vector<std::size_t> appended() const;
};

// The greatest q with span.first <= q < p whose byte in `token` is a vowel,
// or nothing.
std::optional<Position> previous_vowel(std::string_view token,
                                       const WordSpan& span, Position p);

// The SuffixRule byte encoding. A rule describes an ending of the stem; its
// last letter, the selecting letter, is not stored: it is the letter whose
// list holds the rule. A rule list is its rules back to back, ended by a
// single zero byte.
//   header byte: bits 0-3 the rule's length in bytes, header included
//                (1 + the number of stored letters); bit 4 always 0;
//                bit 5 stop flag; bit 6 no-hyphen flag; bit 7 end mark
//                (a hyphen before the selecting letter).
//   stored letters: the ending without its last letter, in reading order;
//                bits 0-6 a lower-case letter, bit 7 a hyphen before it.
constexpr std::uint8_t kRuleLengthMask = 0x0F;
constexpr std::uint8_t kRuleZeroBit = 0x10;
constexpr std::uint8_t kRuleStopFlag = 0x20;
constexpr std::uint8_t kRuleNoHyphenFlag = 0x40;
constexpr std::uint8_t kRuleEndMark = 0x80;
constexpr std::uint8_t kLetterMark = 0x80;

// One encoded rule, read in place.
struct SuffixRule {
  const std::uint8_t* bytes;  // the header, followed by the stored letters

  int length() const { return bytes[0] & kRuleLengthMask; }
  int stored_count() const { return length() - 1; }
  bool stop() const { return (bytes[0] & kRuleStopFlag) != 0; }
  bool no_hyphen() const { return (bytes[0] & kRuleNoHyphenFlag) != 0; }
  bool end_mark() const { return (bytes[0] & kRuleEndMark) != 0; }
  // The i-th stored letter (from 0), without its mark.
  char stored_letter(int i) const {
    return static_cast<char>(bytes[1 + i] & ~kLetterMark);
  }
  bool stored_mark(int i) const { return (bytes[1 + i] & kLetterMark) != 0; }
  // The rule stored after this one; its header is 0 at the list's end.
  SuffixRule next() const { return {bytes + length()}; }
};

// The first rule of the list for `letter` (a-z or A-Z) through
// suffix_index, or a rule with a null `bytes` when no ending ends with it.
SuffixRule rule_list(char letter);

// Takes endings off the end of `token` from span.stem_end leftwards, trying
// each list's rules in their stored order.
void strip_suffixes(std::string_view token, WordSpan& span, HyphenList& list);

// The PairTable layout: 26 rows by 26 columns of 4-bit scores, packed two to
// a byte, 13 bytes a row: the score of row r, column c is in byte
// 13 * r + c / 2, in the high four bits for an even c.
constexpr int kPairRowBytes = 13;
using PairTable = std::array<std::uint8_t, 26 * kPairRowBytes>;
using PairRow = std::array<std::uint8_t, kPairRowBytes>;

extern const PairRow word_start_row;
extern const PairTable second_letter_pairs;
extern const PairTable before_split_pairs;
extern const PairTable across_split_pairs;
extern const PairTable after_split_pairs;

// The score of the pair (first, second) in the packed `table`; letters of
// either case.
int pair_score(char first, char second, std::span<const std::uint8_t> table);

// Splits the stem token[first..stem_end] between its successive vowels.
void split_stem(std::string_view token, WordSpan& span, HyphenList& list);

// Fills `list` with the hyphen positions of `token`, ascending and closed by
// a 0 entry; sets span.last to the end of the token's first run of letters.
void find_hyphens(std::string_view token, WordSpan& span, HyphenList& list);

// Finds the next token of `line` at or after `scan`: skips white space,
// then takes the bytes up to the next white space or the end of the line
// and leaves `scan` on the byte that ended the token. Returns false when
// the line holds no further token.
bool next_token(std::string_view line, std::size_t& scan,
                std::string_view& token);

// The output line of `token`: lowered, a '-' before each listed position,
// a line feed.
std::string hyphenate_token(std::string_view token);

// The tokens of `input`, line by line: each line cut at its first zero
// byte, then into tokens.
std::vector<std::string_view> tokens_of(std::string_view input);

// The whole output for `input`: the output line of each of its tokens.
std::string hyphenate_text(std::string_view input);

}  // namespace literal

#endif  // HYPHENATOR_TESTING_LITERAL_HYPHENATOR_H_
