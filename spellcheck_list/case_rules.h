// The case rules of spellcheck-list's default mode, for the dictionary and
// the accepted lists alike. A word written in lower case in a list is
// accepted in lower case, with a first capital and in capitals (`order`:
// `order`, `Order`, `ORDER`); a word written with capitals (`Oder`, `NATO`,
// `iPhone`) is accepted as written and in capitals, not in lower case; any
// other mix of cases (`THe`, `oRDER`) is accepted only where a list spells
// it so. --strict folds case, as spellcheck does.
#ifndef SPELLCHECK_LIST_CASE_RULES_H_
#define SPELLCHECK_LIST_CASE_RULES_H_

#include <cstddef>
#include <string_view>

// The case of a word's letters (bytes other than A-Z and a-z aside):
// kUpper when it holds a capital and no small letter (`NATO`, `A`); kTitle
// when its first byte is a capital, a small letter follows and no capital
// (`Oder`); kLower when it holds no capital; kMixed otherwise.
enum class WordCase { kLower, kTitle, kUpper, kMixed };
WordCase word_case(std::string_view word);

inline bool has_capital(std::string_view word) {
  for (const char c : word) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// Writes `word` with A-Z lowered into `out`, which has room for
// word.size() bytes, and returns it.
std::string_view lowered_word(std::string_view word, char* out);

// Whether a typed word whose letters a list holds in some case is accepted:
// `lower_entry` when the list holds it in lower case, `exact_entry` when
// the list holds it spelt exactly as typed.
inline bool case_accepts(WordCase typed, bool lower_entry, bool exact_entry) {
  if (typed == WordCase::kUpper || exact_entry) return true;
  return typed != WordCase::kMixed && lower_entry;
}

#endif  // SPELLCHECK_LIST_CASE_RULES_H_
