// What the words of the documents are checked against: the dictionary of
// the settings (found as spellcheck-list finds it), the lists of accepted
// words they name, the personal list, the words of code beside the
// dictionary, and the suggester over them, made when first asked for.
// Loaded together and replaced together when the settings change.
#ifndef SPELLCHECK_LSP_LEXICON_H_
#define SPELLCHECK_LSP_LEXICON_H_

#include <cstdio>

#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/list_dictionary.h"
#include "spellcheck_list/word_suggestions.h"

struct Lexicon {
  ListDictionary dictionary;
  char* dict_path = nullptr;
  AcceptedWords accepted;
  AcceptedWords personal;
  char* personal_path = nullptr;  // null under strict or without a home
  // The words of code (code.words beside the dictionary), known in names
  // and in every mode but text.
  AcceptedWords code_words;
  WordSuggestions* suggestions = nullptr;  // made when first asked

  Lexicon() = default;
  Lexicon(const Lexicon&) = delete;
  Lexicon& operator=(const Lexicon&) = delete;
  ~Lexicon();
};

// The lexicon of the dictionary `dictionary` (null: the one found as
// spellcheck-list finds it), the lists `accept` and, unless `strict`, the
// personal list and the words of code; lists that cannot be read are told
// on `log` and left out. Null, after telling why, when the dictionary
// cannot be opened or memory is short.
Lexicon* load_lexicon(const char* dictionary, char* const* accept,
                      int accept_count, bool strict, std::FILE* log);

// The suggester of `lexicon`, made on the first call; null when memory is
// short.
WordSuggestions* suggestions_of(Lexicon& lexicon);

#endif  // SPELLCHECK_LSP_LEXICON_H_
