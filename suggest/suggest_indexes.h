// The hash indexes over the suggester's words, made once the passes over
// the records have paid for them, which give the words that a pass would
// test faster:
//  - a deletion index: for each word, every string made by deleting up to
//    two letters of its first SuggestRules::kPrefix folded letters, hashed to a
//    bucket that lists the words (with a few bits of the hash, which skip most
//    words of other strings). Two words within two edits (insertion,
//    deletion, substitution, swap of adjacent letters) share such a
//    string, so the deletions of the typed word find them all, and many
//    words three edits away;
//  - a sound-alike index: each word's sound key (a hash of sound_string),
//    so that a word spelt as it sounds finds the words that sound so; and,
//    made when first needed, one of the sound strings and the strings one
//    deletion from them, so that a word far from every spelling finds
//    those that sound nearly so.
#ifndef SUGGEST_SUGGEST_INDEXES_H_
#define SUGGEST_SUGGEST_INDEXES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "suggest/letter_masks.h"
#include "suggest/sound_string.h"
#include "suggest/suggest_rules.h"
#include "suggest/suggest_words.h"

// The most keys a word has in an index, and that a query looks up.
inline constexpr int kMaxKeys = 64;
inline constexpr int kMaxQueryKeys =
    1 + kMaxSoundString + kMaxSoundString * (kMaxSoundString - 1) / 2;

// The strings made by deleting at most two of the first kPrefix bytes of
// `folded` (the prefix itself included), each packed into a number (byte k
// in bits 8k to 8k + 7; no byte is zero, so equal numbers are equal
// strings). Returns how many; a string may come more than once.
int deletion_keys(std::string_view folded, std::uint64_t* keys);

// The hashes of `s` and of the strings made by deleting up to `deletions`
// (1 or 2) of its bytes, without repeats; at most `max` of them.
// REQUIRES: s.size() <= kMaxSoundString.
int deletion_hashes(std::string_view s, int deletions, std::uint64_t* out,
                    int max);

// Whether the first kPrefix letters of the word of `p` (its bits
// `prefix_bits`) and of `word` have a common subsequence at most two
// letters shorter than each: whether deletion_keys of the two share a
// key.
bool shares_deletion_key(const PatternMasks& p, std::uint64_t prefix_bits,
                         std::string_view word);

// A hash index: bucket b's entries are entries[starts[b]] to
// entries[starts[b + 1] - 1], each (hash bits << id_bits) | id; then those
// of the words added after it was made, chained in the order added.
struct HashIndex {
  std::uint32_t* starts = nullptr;
  std::uint32_t* entries = nullptr;
  std::uint64_t mask = 0;
  int id_bits = 0;

  // An entry added: its bucket, the entry, and the next added entry whose
  // bucket has the same chain (its index + 1; 0 ends the chain).
  struct Added {
    std::uint64_t bucket;
    std::uint32_t entry;
    std::uint32_t next;
  };
  Added* added = nullptr;
  // The first and last entry of each chain (index + 1; 0: none), chain c
  // at chains[2c] and chains[2c + 1], `added_capacity` chains; the entries
  // of bucket b are on chain b & (added_capacity - 1).
  std::uint32_t* chains = nullptr;
  std::uint32_t added_count = 0;
  std::uint32_t added_capacity = 0;

  // Calls visit(id) for each word that has hash `h`, and for a few others
  // (hash bits alike), in the order of their ids.
  template <typename Visit>
  void visit(std::uint64_t h, Visit visit) const {
    const std::uint32_t id_mask = (std::uint32_t{1} << id_bits) - 1;
    const std::uint32_t bits =
        static_cast<std::uint32_t>(h >> 40) & (~std::uint32_t{0} >> id_bits);
    const std::uint32_t* e = entries + starts[h & mask];
    const std::uint32_t* end = entries + starts[(h & mask) + 1];
    for (; e < end; ++e) {
      if ((*e >> id_bits) == bits) visit(*e & id_mask);
    }
    if (added_count == 0) return;
    const std::uint64_t bucket = h & mask;
    for (std::uint32_t i = chains[2 * (bucket & (added_capacity - 1))]; i != 0;
         i = added[i - 1].next) {
      const Added& a = added[i - 1];
      if (a.bucket == bucket && (a.entry >> id_bits) == bits) {
        visit(a.entry & id_mask);
      }
    }
  }
};

// The indexes over the words of one SuggestWords, in its memory.
class SuggestIndexes {
 public:
  // Forgets the indexes (their memory is the words').
  void clear() { *this = SuggestIndexes(); }

  // Whether build() has been called, and whether it made the indexes.
  bool tried() const { return tried_; }
  bool made() const { return made_; }
  // Makes the deletion and sound-alike indexes of `words` (and their sound
  // strings); false, with the memory they took given back, when it cannot
  // be had.
  bool build(SuggestWords* words);
  // Adds the entries of word `id`, added to `words` after the indexes were
  // made, to each index made; false when memory is short or the id does
  // not fit their entries (the indexes are then to be made again).
  // REQUIRES: made(), words->sounds_made().
  bool add(SuggestWords* words, std::uint32_t id);
  // The id of the word written `word` among `words`, or -1.
  // REQUIRES: made().
  long find(const SuggestWords& words, std::string_view word) const;
  // Whether the index of the near sound strings is there, made on the first
  // call; false, with the memory it took given back, when it cannot be had
  // (and from then on).
  // REQUIRES: made().
  bool near_sounds_ready(SuggestWords* words) {
    return near_sounds_made_ ||
           (!near_sounds_tried_ && build_near_sounds(words));
  }

  // The deletion index: the keys of deletion_keys, mixed.
  const HashIndex& deletions() const { return deletions_; }
  // The sound-alike index: each word's sound key, mixed.
  const HashIndex& sounds() const { return sounds_; }
  // Each word's sound string and the strings one deletion from it.
  // REQUIRES: near_sounds_ready().
  const HashIndex& near_sounds() const { return near_sounds_; }

 private:
  bool build_near_sounds(SuggestWords* words);
  // The keys of word `id` in each index, hashed; returns how many.
  static int deletion_keys_of(const SuggestWords& words, std::uint32_t id,
                              std::uint64_t* keys);
  static int sound_keys_of(const SuggestWords& words, std::uint32_t id,
                           std::uint64_t* keys);
  static int near_sound_keys_of(const SuggestWords& words, std::uint32_t id,
                                std::uint64_t* keys);

  bool tried_ = false;
  bool made_ = false;
  int id_bits_ = 0;
  HashIndex deletions_;
  HashIndex sounds_;
  HashIndex near_sounds_;
  bool near_sounds_tried_ = false;
  bool near_sounds_made_ = false;
};

#endif  // SUGGEST_SUGGEST_INDEXES_H_
