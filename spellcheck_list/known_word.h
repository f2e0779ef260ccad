// The judgement of a word of the text that spellcheck-list and the
// language server share: a word is known when the dictionary holds it, or
// the accepted words, or the list of a folder that applies to the text.
#ifndef SPELLCHECK_LIST_KNOWN_WORD_H_
#define SPELLCHECK_LIST_KNOWN_WORD_H_

#include "checker/folded_word.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/word_lookup.h"

// Whether `word` is in `lookup`'s dictionary, in `accepted` or in a list
// of `folders` (either may be null: no words): by the case rules, or with
// `strict` in any case, as the checker compares.
inline bool is_known_word(WordLookup& lookup, const FoldedWord& word,
                          const AcceptedWords* accepted,
                          const AcceptedChain* folders, bool strict = false) {
  if (lookup.check_word(word) == 1) return true;
  if (accepted != nullptr && (strict ? accepted->contains(word.original)
                                     : accepted->accepts(word.original))) {
    return true;
  }
  return folders != nullptr && folders->accepts(word.original);
}

#endif  // SPELLCHECK_LIST_KNOWN_WORD_H_
