// The second hyphenation stage: split_stem places at most one hyphen between
// each two successive vowels of the stem that strip_suffixes left, at the
// cut that scores best by three letter-pair scores read from five built-in
// score tables (pair_tables.h).
#ifndef HYPHENATOR_SPLIT_STEM_H_
#define HYPHENATOR_SPLIT_STEM_H_

#include "hyphenator/hyphen_list.h"
#include "hyphenator/prepared_word.h"

// Hyphenates the stem word[first..stem_end]: takes its successive vowel
// pairs from right to left and appends, for each, the best-scoring cut
// between them when it scores more than 160. Leaves stem_end on the word's
// first vowel, or unchanged when the stem has no vowel.
// REQUIRES: word.letters()[first..last] are letters, at least 5 of them;
// first - 1 <= stem_end <= last.
void split_stem(const PreparedWord& word, WordSpan& span, HyphenList& list);

#endif  // HYPHENATOR_SPLIT_STEM_H_
