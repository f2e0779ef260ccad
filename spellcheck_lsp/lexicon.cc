/*
 * Gathers what documents are checked against into one heap object. load_lexicon hands it over only
 * once the dictionary has opened, so a caller can keep its old lexicon until a new one is
 * returned. The suggester is left to suggestions_of, which makes it on first use.
 */
#include "spellcheck_lsp/lexicon.h"

#include <cstdlib>

#include "base/heap_object.h"
#include "spellcheck_list/accepted_lists.h"
#include "spellcheck_list/list_options.h"
#include "spellcheck_list/list_report.h"
#include "spellcheck_lsp/owned_text.h"

// The suggester goes first, since it was built from the dictionary's words, dict_path and pointers
// to two of the lists.
Lexicon::~Lexicon() {
  delete_on_heap(suggestions);
  std::free(personal_path);
  std::free(dict_path);
}

Lexicon* load_lexicon(const char* dictionary, char* const* accept,
                      int accept_count, bool strict, std::FILE* log) {
  auto* lexicon = new_on_heap<Lexicon>();
  if (lexicon == nullptr) {
    std::fprintf(log, "%s: memory short: the dictionary cannot be loaded\n",
                 message_name());
    return nullptr;
  }
  const char* path = find_dictionary(dictionary);
  lexicon->dict_path = copy_string(path);
  if (lexicon->dict_path == nullptr ||
      !lexicon->dictionary.open(lexicon->dict_path, !strict, log)) {
    // Prints path, not dict_path, because a failed copy is one way to get here and leaves
    // dict_path null.
    std::fprintf(log, "%s: %s: the dictionary cannot be opened\n",
                 message_name(), path);
    delete_on_heap(lexicon);
    return nullptr;
  }
  // What the dictionary tells (out of order, empty) goes to the log.
  lexicon->dictionary.tell_notes(log);
  for (int i = 0; i < accept_count; ++i) {
    // A list that cannot be read is told and left out.
    load_accepted_list(accept[i], false, false, &lexicon->accepted, log);
  }
  ListOptions options;
  options.strict = strict;
  bool no_memory = false;
  lexicon->personal_path = personal_list_path(options, &no_memory);
  if (lexicon->personal_path != nullptr) {
    load_accepted_list(lexicon->personal_path, true, false, &lexicon->personal,
                       log);
  }
  if (!strict) load_code_words(lexicon->dict_path, &lexicon->code_words, log);
  return lexicon;
}

WordSuggestions* suggestions_of(Lexicon& lexicon) {
  if (lexicon.suggestions == nullptr) {
    const AcceptedWords* sets[2] = {&lexicon.accepted, &lexicon.personal};
    // A failed allocation leaves the member null, so the next call tries again.
    lexicon.suggestions = new_on_heap<WordSuggestions>(
        lexicon.dictionary.words(), lexicon.dict_path, sets, 2);
  }
  return lexicon.suggestions;
}
