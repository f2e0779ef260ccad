// The first hyphenation stage: a built-in table of 500 English suffix rules
// and strip_suffixes, which takes known endings off the end of a word one
// after another (hope-less-ness, na-tion-al-i-za-tion) and records the
// hyphens that each rule marks.
#ifndef HYPHENATOR_SUFFIX_RULES_H_
#define HYPHENATOR_SUFFIX_RULES_H_

#include <cstdint>
#include <string_view>

#include "hyphenate_driver.h"

// The SuffixRule byte encoding. A rule describes an ending of the stem; its
// last letter, the selecting letter, is not stored: it is the letter whose
// list holds the rule. A rule list is its rules back to back, ended by a
// single zero byte. DO NOT CHANGE THESE VALUES: the rule bytes are built
// with them.
//   header byte: bits 0-3 the rule's length in bytes, header included
//                (1 + the number of stored letters); bit 4 always 0;
//                bit 5 stop flag; bit 6 no-hyphen flag; bit 7 end mark
//                (a hyphen before the selecting letter).
//   stored letters: the ending without its last letter, in reading order;
//                bits 0-6 a lower-case letter, bit 7 a hyphen before it.
constexpr std::uint8_t kRuleLengthMask = 0x0F;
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

// Returns the first rule of the list for `letter` (a-z or A-Z) through
// suffix_index, or a rule with a null `bytes` when no ending ends with it.
SuffixRule rule_list(char letter);

// Takes endings off the end of `word` from span.stem_end leftwards, moving
// stem_end to the left of each and appending the positions that its rule
// marks, in descending order. Stops when no rule matches, a rule has the
// stop flag, or a marked position has no vowel before it.
// REQUIRES: word[first..last] are letters, at least 5 of them;
// stem_end == last.
void strip_suffixes(std::string_view word, WordSpan& span, HyphenList& list);

// strip_suffixes on a prepared short word, with stem_end at word.last on
// entry: adds the positions that strip_suffixes would append to `hyphens`
// and returns the stem_end that it would leave. Each rule is matched by one
// comparison of the eight bytes before the stem end with the rule's stored
// letters.
Position strip_short_suffixes(const ShortWord& word, std::uint64_t& hyphens);

#endif  // HYPHENATOR_SUFFIX_RULES_H_
