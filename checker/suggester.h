// The suggestion engine: for a word the dictionary does not hold, the
// dictionary (or accepted) words it most likely stands for, most likely
// first.
//
// The lookup's word table is a sparse index, so the suggester holds the
// words itself, loaded once into compact memory when suggestions are first
// asked for:
//  - each word's record in one block of bytes: the word folded and, when it
//    has capitals, as written, its commonness (the SCOWL size of a
//    `FILE.levels` side file, smaller is more common); a word is known by
//    the offset of its record, so that one read finds all of it. Each
//    word's sound-alike string and key are worked out when first needed, in
//    a block of their own.
// The first queries (index_after() of them) are answered by one pass over
// the records that puts each word to the tests that SuggestRules states;
// the indexes below are made on the query after, when they have been paid
// for, and give the same answers faster:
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
// Every candidate is ranked by a weighted edit cost (the learned costs of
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

// The sound-alike string of a folded word: its letters as English spelling
// sounds them, one symbol a sound (ph as f, soft c as s and soft g as j, sh
// and ch as X, th as 0, silent letters dropped, each run of vowels one
// 'A', a doubled sound once). Writes at most kMaxSoundString bytes to
// `out` and returns how many.
inline constexpr int kMaxSoundString = 2 * kMaxWord;
int sound_string(std::string_view folded, char* out);

// The weighted cost of typing `typed` for the intended word `word` (both
// folded, each at most kMaxWord bytes): the cheapest sequence of
// insertions, deletions, substitutions and swaps of adjacent letters, each
// at its learned cost (in hundredths of -ln of its probability), where
// `band` (or less than 0 for none) is the most letters by which the two
// may be out of step. Returns `bound` when the cost is `bound` or more.
int edit_cost(std::string_view word, std::string_view typed, int bound,
              int band);

// The number of those edits, each of cost 1 (each letter edited once).
int edit_distance(std::string_view word, std::string_view typed);

// The typed word as the weighted edit cost reads it.
struct TypedLetters;

// How Suggester::suggest gathers and ranks its words. Costs are in the
// units of edit_cost. For the typed word, folded:
//  1. The near words: those at most kMaxShift letters longer or shorter
//     whose first kPrefix folded letters and the typed word's first kPrefix
//     have a common subsequence at most two letters shorter than each
//     ("share a deletion key"), within kMaxEdits edits (edit_distance),
//     each at its edit_cost in a band of kMaxShift, if below kMaxCost.
//  2. The words with the typed word's sound string, at their edit_cost
//     without a band, if below kMaxSoundCost.
//  3. If fewer than the words asked for have a score, or none a score
//     below kCostly: the words of 1 one edit further, as in 1.
//  4. If then no word has a score below kCostly: the words of 1 from
//     kMaxEdits + 2 to kMaxFarEdits edits, and the words at most
//     kMaxFarShift letters longer or shorter and within kMaxFarEdits edits
//     whose sound string and the typed word's have a common subsequence at
//     most two symbols shorter than the typed word's and one shorter than
//     theirs, each at its edit_cost without a band, if below kMaxFarCost.
// A word's score is its lowest cost by these, plus kLevelStepCost for each
// SCOWL size over kMostCommonLevel when the dictionary has levels
// (kUnknownLevel for a word they do not name), plus kCapitalsCost when the
// word has capitals and the typed word none, less kSoundAlikeBonus when it
// has the typed word's sound string. The words come by score, then in the
// order of the dictionary (the accepted words after it).
struct SuggestRules {
  static constexpr int kPrefix = 7;
  static constexpr int kMaxShift = 3;
  static constexpr int kMaxEdits = 2;
  // About two unlikely edits.
  static constexpr int kMaxCost = 1800;
  static constexpr int kMaxSoundCost = 3000;
  static constexpr int kCostly = 1200;
  static constexpr int kMaxFarShift = 5;
  static constexpr int kMaxFarEdits = 6;
  static constexpr int kMaxFarCost = 4000;
  // Names are typed in lower case less often.
  static constexpr int kCapitalsCost = 120;
  static constexpr int kSoundAlikeBonus = 150;
  // About -ln of the ratio of the ranks of words of successive sizes, as
  // word frequencies fall with rank: a word of size 60 costs 400 more than
  // one of size 10.
  static constexpr int kLevelStepCost = 8;
  static constexpr int kMostCommonLevel = 10;
  static constexpr int kUnknownLevel = 60;
};

class Suggester {
 public:
  explicit Suggester(SuggestMemory memory = default_suggest_memory());
  ~Suggester();
  Suggester(const Suggester&) = delete;
  Suggester& operator=(const Suggester&) = delete;

  // Loads the words of `dict` (white-space separated; tokens that are not
  // 1 to kMaxWord letters and digits are not suggested), the `count` words
  // of `accepted`, and, when `levels` is given, the commonness of the words
  // from its `WORD SIZE` lines (SIZE 1 to 255; other lines are skipped).
  // Returns false, with no words loaded, when memory is short, when no
  // token is a word, or when the records would take more than 64 MiB
  // (about a million and a half words).
  bool load(DictStream& dict, const std::string_view* accepted,
            std::size_t count, DictStream* levels);

  bool loaded() const { return word_count_ != 0; }
  // How many queries are answered by a pass over the records before the
  // indexes are made (kIndexAfter unless set; 0: from the first query on).
  // When the indexes cannot be made for want of memory, every query is
  // answered by the pass, with the same answers.
  // Making the indexes takes about as long as 25 passes.
  static constexpr std::uint32_t kIndexAfter = 24;
  std::uint32_t index_after() const { return index_after_; }
  void set_index_after(std::uint32_t queries) { index_after_ = queries; }
  // Whether the indexes have been made.
  bool indexed() const { return indexes_made_; }
  std::size_t word_count() const { return word_count_; }
  // The bytes held, for measurements.
  std::size_t memory_bytes() const { return memory_bytes_; }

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
  static constexpr int kKept = SuggestionList::kMaxCount + 4;
  // The near words further than kMaxEdits that a query keeps for later.
  struct Further {
    std::uint32_t id;
    int edits;
  };
  static constexpr int kMaxFurther = 2048;
  // The words one query has seen: open addressing, each slot the query's
  // number (upper 32 bits), the id and the channels that saw it.
  static constexpr int kSeenBits = 12;
  static constexpr std::size_t kSeenSlots = std::size_t{1} << kSeenBits;

  // A hash index: bucket b's entries are entries[starts[b]] to
  // entries[starts[b + 1] - 1], each (hash bits << id_bits_) | id.
  struct HashIndex {
    std::uint32_t* starts = nullptr;
    std::uint32_t* entries = nullptr;
    std::uint64_t mask = 0;
  };

  void* allocate(std::size_t bytes);
  void release_all();
  // The parts of the record of word `id`.
  int length(std::uint32_t id) const {
    return static_cast<unsigned char>(records_[id]);
  }
  int level(std::uint32_t id) const {
    return static_cast<unsigned char>(records_[id + 1]);
  }
  std::uint32_t sound_key(std::uint32_t id) const;
  // Whether word `id` has the sound string `sound` (whose sound key is
  // `key`).
  bool sounds_as(std::uint32_t id, std::string_view sound,
                 std::uint32_t key) const;
  std::string_view folded(std::uint32_t id) const;
  std::string_view written(std::uint32_t id) const;
  std::string_view sound(std::uint32_t id) const;
  // The id of the record after that of `id`.
  std::uint32_t next_record(std::uint32_t id) const;

  // Works out the sound string and key of every record, once; false when
  // the memory for them cannot be had.
  bool make_sounds();
  // The sound entry of word `id`.
  // REQUIRES: sounds_made_.
  const char* sound_entry(std::uint32_t id) const;
  // Makes the deletion and sound-alike indexes; false, with the memory
  // they took given back, when it cannot be had.
  bool build_indexes();
  // Frees the blocks allocated after the first `kept_blocks`, which held
  // `kept_bytes`.
  void release_after(int kept_blocks, std::size_t kept_bytes);
  // Writes the record of `word` after the last one, not yet counted as a
  // record; returns its size.
  std::size_t write_record(std::string_view word);
  // Makes `index` over the keys (hashes) that keys_of(id, out) writes for
  // each word, at most `most` in all.
  template <typename KeysOf>
  bool build_index(HashIndex* index, std::size_t most, KeysOf keys_of);
  // Calls visit(id) for each word that has hash `h` in `index`, and for a
  // few others (hash bits alike).
  template <typename Visit>
  void visit(const HashIndex& index, std::uint64_t h, Visit visit) const;
  // Marks `id` as seen by the channels `channels` in this query; returns
  // the channels that had seen it before (0 as well when too many words
  // were seen to keep count).
  int mark_seen(std::uint32_t id, int channels);
  // Scores `id` for the typed word and keeps it among the best.
  void consider(std::uint32_t id, const TypedLetters& typed,
                std::string_view typed_sound, std::uint32_t typed_key,
                bool typed_lower, int max_cost, int band);

  SuggestMemory memory_;
  // Every block allocated, for release_all.
  void** blocks_ = nullptr;
  int block_count_ = 0;
  int block_capacity_ = 0;
  std::size_t memory_bytes_ = 0;

  std::size_t word_count_ = 0;
  // The records; a word's id is the offset of its record.
  char* records_ = nullptr;
  std::size_t record_bytes_ = 0;
  bool has_levels_ = false;
  bool sounds_made_ = false;
  bool sounds_tried_ = false;
  // The sound entries, when made.
  char* sound_block_ = nullptr;
  std::uint32_t index_after_ = kIndexAfter;
  std::uint32_t queries_ = 0;  // since the load
  bool indexes_made_ = false;
  bool indexes_tried_ = false;
  int id_bits_ = 0;
  // The deletion index: the keys of deletion_keys.
  HashIndex deletions_;
  // The sound-alike index: each word's sound key.
  HashIndex sounds_;
  // Each word's sound string and the strings one deletion from it, made
  // when first needed.
  bool build_near_sounds();
  HashIndex near_sounds_;
  bool near_sounds_tried_ = false;
  bool near_sounds_made_ = false;

  Further* further_ = nullptr;  // kMaxFurther of them
  std::uint64_t* seen_ = nullptr;
  std::size_t seen_count_ = 0;
  std::uint32_t query_ = 0;
  Candidate kept_[kKept];
  int kept_count_ = 0;
  int keep_ = kKept;  // how many kept_ holds for this query
};

#endif  // CHECKER_SUGGESTER_H_
