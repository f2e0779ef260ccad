// The suggestions of spellcheck-list, for --suggest and the pipe protocol:
// a Suggester over the dictionary's words, with the commonness of the
// side file FILE.levels when the dictionary FILE has one, and over the
// accepted words. Nothing is loaded before the first suggestion is asked
// for, so a run that suggests nothing costs no more than before. A word
// accepted after the load (the protocol's `*WORD`, `@WORD`) is added to the
// suggester in place when told to add_accepted(); when words have been
// accepted that it was not told of, the next suggestion loads again, so
// that they are suggested too. A word asked for again is answered from the
// suggestions made for it before.
//
// The words come from FILE.suggest beside the dictionary when it was made
// from the dictionary's bytes and its levels' (make_suggest_image; the
// installed dictionary has one): mapped, not loaded, with the accepted
// words added. Its reads are guarded; a file that does not match, does
// not hold a sound image, or is cut short under the mapping is left, and
// the words are loaded from the dictionary's text, with the same answers.
#ifndef SPELLCHECK_LIST_WORD_SUGGESTIONS_H_
#define SPELLCHECK_LIST_WORD_SUGGESTIONS_H_

#include <cstddef>
#include <string_view>

#include "checker/checker_limits.h"
#include "checker/dict_bytes.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/suggestion_cache.h"
#include "suggest/suggest_image_file.h"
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
  // Whether the words suggested from lie in a mapped FILE.suggest.
  bool from_image() const { return image_.mapped(); }
  // Whether the suggester's indexes could not be had: the suggestions are
  // the same, found by a slower pass over the words.
  bool indexes_short() const { return indexes_short_; }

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
  // Maps FILE.suggest when it names the dictionary and the levels.
  void map_image();
  // Calls fn() with the reads of the mapped image guarded; when they
  // fault, leaves the image (the words are to be loaded again) and
  // returns false.
  template <typename Fn>
  bool guard_image(Fn&& fn);

  DictBytes& dict_;
  const char* dict_path_;
  const AcceptedWords* accepted_[kMaxSets] = {};
  int set_count_ = 0;
  DictBytes levels_;
  bool levels_open_ = false;
  bool refused_ = false;  // an allocation of the suggester's failed
  Suggester suggester_;
  MappedSuggestImage image_;
  bool loaded_ = false;
  // The suggester's words lay in an image that has been left.
  bool reload_ = false;
  bool memory_short_ = false;
  bool indexes_short_ = false;
  std::size_t loaded_accepted_ = 0;  // accepted_count() at the load
  // The suggestions made since the load, each word searched for once.
  SuggestionCache cache_;
};

#endif  // SPELLCHECK_LIST_WORD_SUGGESTIONS_H_
