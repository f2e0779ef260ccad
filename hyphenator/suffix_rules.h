// The first hyphenation stage: a built-in table of 500 English suffix rules
// and strip_suffixes, which takes known endings off the end of a word one
// after another (hope-less-ness, na-tion-al-i-za-tion) and records the
// hyphens that each rule marks.
#ifndef HYPHENATOR_SUFFIX_RULES_H_
#define HYPHENATOR_SUFFIX_RULES_H_

#include "hyphenator/hyphen_list.h"
#include "hyphenator/prepared_word.h"

// Takes endings off the end of `word` from span.stem_end leftwards, moving
// stem_end to the left of each and appending the positions that its rule
// marks. Stops when no rule matches, a rule has the stop flag, or a marked
// position has no vowel before it. Each rule is matched by one comparison
// of the eight bytes before the stem end with the rule's letters, and only
// the rules that can match the word's last three letters are tried.
// REQUIRES: word.letters()[first..last] are letters, at least 5 of them;
// stem_end == last.
void strip_suffixes(const PreparedWord& word, WordSpan& span, HyphenList& list);

#endif  // HYPHENATOR_SUFFIX_RULES_H_
