// The suggestions of spellcheck-list, for --suggest and the pipe protocol:
// a Suggester over the dictionary's words, with the commonness of the
// side file FILE.levels when the dictionary FILE has one, and over the
// accepted words. Nothing is loaded before the first suggestion is asked
// for, so a run that suggests nothing costs no more than before. A word
// accepted after the load (the protocol's `*WORD`, `@WORD`) is added to the
// suggester in place when told to add_accepted(); when words have been
// accepted that it was not told of, the next suggestion loads again, so
// that they are suggested too.
#ifndef SPELLCHECK_LIST_WORD_SUGGESTIONS_H_
#define SPELLCHECK_LIST_WORD_SUGGESTIONS_H_

#include <cstddef>
#include <string_view>

#include "checker/checker_limits.h"
#include "checker/dict_bytes.h"
#include "spellcheck_list/accepted_words.h"
#include "suggest/suggester.h"

class WordSuggestions {
 public:
  // `dict` is the open dictionary named `dict_path`; `accepted` the
  // `count` sets of accepted words (count at most kMaxSets). All of them
  // outlive this object.
  static constexpr int kMaxSets = 4;
  WordSuggestions(DictBytes& dict, const char* dict_path,
                  const AcceptedWords* const* accepted, int count);
  ~WordSuggestions();
  WordSuggestions(const WordSuggestions&) = delete;
  WordSuggestions& operator=(const WordSuggestions&) = delete;

  // Fills `out` with up to `max` (1 to SuggestionList::kMaxCount) words
  // for `typed`, most likely first. Returns the count: 0 for a word of
  // more than kMaxWord bytes, and for every word once the words could not
  // be loaded for lack of memory (memory_short()).
  int suggest(std::string_view typed, int max, SuggestionList* out);

  bool memory_short() const { return memory_short_; }

  // Tells that `word` has just been added to one of the sets, so that it
  // is suggested too without a load.
  void add_accepted(std::string_view word);

 private:
  // The suggester's memory: malloc, with a refusal noted.
  static void* allocate(std::size_t bytes, void* context);
  static void release(void* block, void* context);

  // The words accepted now, in all sets.
  std::size_t accepted_count() const;
  // Loads the suggester; false when memory is short. A dictionary without
  // a word to suggest loads as well, and gives no suggestions.
  bool load();

  DictBytes& dict_;
  const char* dict_path_;
  const AcceptedWords* accepted_[kMaxSets] = {};
  int set_count_ = 0;
  DictBytes levels_;
  bool levels_open_ = false;
  bool refused_ = false;  // an allocation of the suggester's failed
  Suggester suggester_;
  bool loaded_ = false;
  bool memory_short_ = false;
  std::size_t loaded_accepted_ = 0;  // accepted_count() at the load
};

#endif  // SPELLCHECK_LIST_WORD_SUGGESTIONS_H_
