// The judgement of a word of the text that spellcheck-list and the
// language server share: a word is known when the dictionary holds it or
// one of the sets of accepted words does.
#ifndef SPELLCHECK_LIST_KNOWN_WORD_H_
#define SPELLCHECK_LIST_KNOWN_WORD_H_

#include "checker/folded_word.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/word_lookup.h"

// Whether `word` is in `lookup`'s dictionary or in one of the `count` sets
// of `accepted` (a null set holds nothing).
inline bool is_known_word(WordLookup& lookup, const FoldedWord& word,
                          const AcceptedWords* const* accepted, int count) {
  if (lookup.check_word(word) == 1) return true;
  for (int i = 0; i < count; ++i) {
    if (accepted[i] != nullptr && accepted[i]->contains(word.original)) {
      return true;
    }
  }
  return false;
}

#endif  // SPELLCHECK_LIST_KNOWN_WORD_H_
