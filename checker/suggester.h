// The suggestion engine: for a word the dictionary does not hold, the
// dictionary (or accepted) words it most likely stands for, most likely
// first.
//
// The lookup's word table is a sparse index, so the suggester holds the
// words itself, loaded once into compact memory when suggestions are first
// asked for:
//  - every word, folded and as written, in one block of bytes, with its
//    commonness (the SCOWL size of a `FILE.levels` side file, smaller is
//    more common) where the dictionary has one;
//  - a deletion index: for each word, every string made by deleting up to
//    two letters of its first kPrefix folded letters, hashed to a bucket
//    that lists the words (with a few bits of the hash to skip most
//    words of other strings). Two words within two edits (insertion,
//    deletion, substitution, swap of adjacent letters) share such a
//    string, so the typed word's own deletions find them all;
//  - a sound-alike index: each word's key of English spelling (sound_key),
//    so that a word spelt as it sounds finds the words that sound so.
// Every candidate is ranked by a weighted edit cost (learned costs, kept in
// suggest_costs.inc) plus its commonness, and given the typed case.
//
// All memory comes from a SuggestMemory (malloc by default); when any of it
// cannot be had, load() says so and suggest() gives no suggestions.
#ifndef CHECKER_SUGGESTER_H_
#define CHECKER_SUGGESTER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker_limits.h"
#include "dict_stream.h"

// Where the suggester's memory comes from: allocate returns nullptr when
// there is none. Tests inject failures through it.
struct SuggestMemory {
  void* (*allocate)(std::size_t bytes, void* context);
  void (*release)(void* block, void* context);
  void* context;
};

// malloc and free.
SuggestMemory default_suggest_memory();

// The suggestions for one word, each at most kMaxWord bytes.
class SuggestionList {
 public:
  static constexpr int kMaxCount = 20;

  int count() const { return count_; }
  std::string_view operator[](int i) const {
    return std::string_view(words_[i], static_cast<std::size_t>(sizes_[i]));
  }
  void clear() { count_ = 0; }
  // Appends `word` unless the list holds it or is full; false when it was
  // not appended.
  bool append(std::string_view word);

 private:
  int count_ = 0;
  int sizes_[kMaxCount];
  char words_[kMaxCount][kMaxWord];
};

// The sound-alike key of a folded word: its letters as English spelling
// sounds them (ph as f, soft c as s, silent letters dropped, each run of
// vowels one symbol, doubled sounds one), as a hash. Words with equal keys
// sound alike.
std::uint32_t sound_key(std::string_view folded);

class Suggester {
 public:
  // The folded letters of a word that its deletion index keys.
  static constexpr int kPrefix = 7;

  explicit Suggester(SuggestMemory memory = default_suggest_memory());
  ~Suggester();
  Suggester(const Suggester&) = delete;
  Suggester& operator=(const Suggester&) = delete;

  // Loads the words of `dict` (white-space separated; tokens that are not
  // 1 to kMaxWord letters and digits are not suggested), the `count` words
  // of `accepted`, and, when `levels` is given, the commonness of the words
  // from its `WORD SIZE` lines (SIZE 1 to 255; other lines are skipped).
  // Returns false, with no words loaded, when memory is short.
  bool load(DictStream& dict, const std::string_view* accepted,
            std::size_t count, DictStream* levels);

  bool loaded() const { return words_ != 0; }
  std::size_t word_count() const { return words_; }

  // Fills `out` with up to `max` (at most SuggestionList::kMaxCount) words
  // for `typed`, most likely first, in the typed case: all capitals when it
  // is all capitals, a capital first letter when it starts with one, else
  // as the dictionary writes them. Returns the count.
  int suggest(std::string_view typed, int max, SuggestionList* out);

 private:
  struct Candidate {
    std::int32_t score;
    std::uint32_t id;
  };
  static constexpr int kKept = SuggestionList::kMaxCount + 8;

  void* allocate(std::size_t bytes);
  void release_all();
  std::string_view folded(std::uint32_t id) const {
    return std::string_view(text_ + offsets_[id], lengths_[id]);
  }
  std::string_view written(std::uint32_t id) const {
    return std::string_view(text_ + offsets_[id] + lengths_[id], lengths_[id]);
  }
  bool add_word(std::string_view word, std::size_t* at);
  bool build_indexes();
  int prior(std::uint32_t id) const;
  // Scores `id` for the typed word and keeps it among the best.
  void consider(std::uint32_t id, std::string_view typed_folded,
                std::uint32_t typed_key, bool typed_lower, bool banded);

  SuggestMemory memory_;
  // Every block allocated, for release_all.
  void** blocks_ = nullptr;
  int block_count_ = 0;
  int block_capacity_ = 0;

  std::size_t words_ = 0;
  char* text_ = nullptr;
  std::uint32_t* offsets_ = nullptr;
  std::uint8_t* lengths_ = nullptr;
  std::uint8_t* levels_ = nullptr;  // 0: no commonness known
  bool has_levels_ = false;
  std::uint32_t* sound_keys_ = nullptr;
  std::uint32_t* stamps_ = nullptr;  // the query that last saw each word
  std::uint32_t query_ = 0;

  // The deletion index: bucket b's entries are entries_[starts_[b]] to
  // entries_[starts_[b + 1] - 1], each (hash bits << id_bits_) | id.
  std::uint32_t* starts_ = nullptr;
  std::uint32_t* entries_ = nullptr;
  std::uint64_t bucket_mask_ = 0;
  int id_bits_ = 0;
  // The sound-alike index, the same way, keyed by sound_key.
  std::uint32_t* sound_starts_ = nullptr;
  std::uint32_t* sound_entries_ = nullptr;
  std::uint64_t sound_mask_ = 0;

  Candidate kept_[kKept];
  int kept_count_ = 0;
};

#endif  // CHECKER_SUGGESTER_H_
