// The suggestions already made in a run, so that a word met again (the
// same bytes, the same count asked for) is answered without a new search:
// a text of many repeated typos costs one search for each distinct one.
// The words and their suggestions are held in one block of at most
// kMaxBytes; when it is full it is emptied and fills again, so memory stays
// bounded whatever the text.
#ifndef SPELLCHECK_LIST_SUGGESTION_CACHE_H_
#define SPELLCHECK_LIST_SUGGESTION_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "suggest/suggester.h"

class SuggestionCache {
 public:
  // The most bytes held: records and slots together.
  static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;

  SuggestionCache() = default;
  ~SuggestionCache();
  SuggestionCache(const SuggestionCache&) = delete;
  SuggestionCache& operator=(const SuggestionCache&) = delete;

  // Fills `out` with the suggestions kept for `typed` and `max`; false when
  // none are kept.
  bool find(std::string_view typed, int max, SuggestionList* out) const;
  // Keeps `list` as the suggestions for `typed` and `max`. Memory that
  // cannot be had leaves the word unkept.
  void add(std::string_view typed, int max, const SuggestionList& list);
  // Forgets every word (the words to suggest from have changed).
  void clear();

 private:
  // Slot of `typed` and `max`: where it is kept, or the empty slot where it
  // goes. REQUIRES: slot_count_ > 0 and a slot empty.
  std::size_t slot_of(std::string_view typed, int max,
                      std::uint64_t hash) const;
  // The record at `offset` of the block: its word and count asked for.
  std::string_view record_word(std::uint32_t offset) const;
  bool grow_slots();

  // Records, back to back from offset 1 (0 marks an empty slot): the
  // word's size, the count asked for and the number of suggestions, a byte
  // each, then the word, then each suggestion as its size and its bytes.
  unsigned char* records_ = nullptr;
  std::size_t records_size_ = 1;
  std::size_t records_capacity_ = 0;
  std::uint32_t* slots_ = nullptr;
  std::size_t slot_count_ = 0;  // a power of two
  std::size_t kept_ = 0;
};

#endif  // SPELLCHECK_LIST_SUGGESTION_CACHE_H_
