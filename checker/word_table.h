// The checker's one in-memory structure, the word table: a fixed array of
// slots that holds a sparse index of the dictionary followed by the unknown
// words found so far, and the lookup that answers whether a word is in the
// dictionary.
//
// The table owns, beside its slots and the arena of their word copies, the
// structures that make the lookup fast, each a class of its own; each is
// kept up to date by the operation that changes the slots, and each is
// made only when it is needed and its memory can be had (a lookup without
// it gives the same answer, more slowly):
//  - DenseKeys (dense_keys.h), beside the slots: the order key of each
//    index word, so that find_block's halving compares numbers;
//  - UnknownHash (unknown_hash.h), made with the first unknown word:
//    find_unknown without the linear scan;
//  - AnswerCache (answer_cache.h), made once the text has asked for
//    enough words to repay it;
//  - IndexBuckets (index_buckets.h), for an index in strictly ascending
//    order, made after some thousand lookups that the answer cache could
//    not answer;
//  - BlockWords (block_words.h), made with the answer cache: the first
//    words of each index block that a lookup has read;
//  - TailKeys (tail_keys.h), made on the second lookup that has to read
//    behind the last index entry, and used only when the words there
//    ascend: a dictionary larger than the index's reach is then searched
//    by halving instead of the long read forward;
//  - DictionaryWords (dictionary_words.h), made after some ten thousand
//    lookups past the cache (more for a larger dictionary) when the
//    dictionary's words ascend and each index entry names the word at its
//    offset (IndexCheck): every word of the dictionary in one hash, which then
//    answers the lookups that the cache cannot without the index or a read of
//    the dictionary. (In front of the cache it is slower on prose, whose words
//    the cache mostly holds.)
#ifndef CHECKER_WORD_TABLE_H_
#define CHECKER_WORD_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/allocator.h"
#include "base/word_arena.h"
#include "checker/answer_cache.h"
#include "checker/block_words.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "checker/dense_keys.h"
#include "checker/dict_bytes.h"
#include "checker/dictionary_words.h"
#include "checker/folded_word.h"
#include "checker/index_buckets.h"
#include "checker/tail_keys.h"
#include "checker/unknown_hash.h"

struct WordEntry {
  // The entry's copy of the word, zero-terminated, in the table's arena.
  const char* word = nullptr;
  std::size_t length = 0;
  // Index entries: the byte offset in `dict` from which the next
  // white-space-delimited word read yields this word. Unused otherwise.
  std::uint64_t offset = 0;
};

// Where a word table's memory comes from. The programs use the defaults.
struct TableMemory {
  // The blocks that hold the word copies. The copies are packed into
  // blocks of `chunk_bytes`; with 0 every word has a block of its own (so
  // a test can refuse single copies).
  Memory words = Memory();
  std::size_t chunk_bytes = 64 * 1024;
  // The blocks of the structures that exist only for speed, zeroed.
  Memory speed = Memory();
};

class WordTable {
 public:
  // A table of exactly `capacity` slots, all free. When the slots cannot
  // be had, the table has none, and every entry is refused.
  explicit WordTable(int capacity, const TableMemory& memory = TableMemory());
  ~WordTable();
  WordTable(const WordTable&) = delete;
  WordTable& operator=(const WordTable&) = delete;

  int capacity() const { return capacity_; }
  // Slots 0 to index_count() - 1: the index, in dictionary order.
  int index_count() const { return index_count_; }
  // Slots index_count() to entry_count() - 1: unknown words, in order found.
  int entry_count() const { return entry_count_; }
  const WordEntry& entry(int slot) const {
    return entries_[static_cast<std::size_t>(slot)];
  }
  std::string_view word(int slot) const {
    const WordEntry& e = entry(slot);
    return {e.word, e.length};
  }

  // Which of the speed structures exist (for tests and benchmarks).
  bool has_unknown_hash() const { return unknown_.made(); }
  bool has_answer_cache() const { return cache_.made(); }
  bool has_tail_samples() const { return tail_.ready(); }
  bool has_buckets() const { return buckets_.made(); }

  // 1 if `word` is in the dictionary `dict`, -1 if not. An unknown word is
  // recorded in the unknown-word region (if there is room and memory).
  // REQUIRES: word is 1 to kMaxWord letters and digits.
  int check_word(DictBytes& dict, const FoldedWord& word) {
    // The cache holds every cacheable word of the unknown-word region that
    // it has not lost to another word, so a hit answers find_unknown too.
    const AnswerCache::State state = cache_.find(word);
    if (state == AnswerCache::kKnown) return 1;
    if (state == AnswerCache::kRecorded) return -1;
    return look_up(dict, word, state);
  }
  // Asks the processor to fetch what a lookup of `word` reads first, so
  // that a caller that knows the next word can have it fetched while the
  // current one is looked up. Changes nothing.
  void prefetch(const FoldedWord& word) const { cache_.prefetch(word); }
  // Whether the set of the dictionary's words answers the lookups (for
  // tests and benchmarks).
  bool has_dictionary_words() const { return words_.made(); }
  // After how many lookups past the cache the set of the dictionary's
  // words is made (by the dictionary's size unless set; for tests).
  void set_words_after(std::uint64_t lookups) { words_after_ = lookups; }
  // Appends an index entry. Returns 1, or -1 when the table is full, no
  // memory is left for the copy, or the unknown-word region is no longer
  // empty (the table is then unchanged).
  int add_index_entry(std::string_view word, std::uint64_t offset);
  // Empties the index region, for an index that is loaded anew.
  // REQUIRES: no word has been looked up yet.
  void clear_index();
  // 1 if a word of the unknown-word region compares equal to `word`, else
  // -1.
  int find_unknown(const FoldedWord& word) const;
  // The index slot at which the dictionary read for `word` starts: the
  // entry equal to it, else the last entry that sorts before it, else slot
  // 0. Returns -1 when the index region is empty.
  int find_block(const FoldedWord& word) const;
  // Appends `word` to the unknown-word region; does nothing when the table
  // is full or no memory is left.
  // REQUIRES: find_unknown(word) is -1.
  void add_unknown_word(const FoldedWord& word);
  // Makes the hash of the unknown-word region now rather than with the
  // first unknown word, for a caller that would rather refuse to run than
  // scan the region on every lookup. Returns whether it exists.
  // REQUIRES: the index region is complete.
  bool make_unknown_hash();

 private:
  // The cache is made after this many lookups.
  static constexpr std::uint64_t kCacheAfter = 512;
  // The buckets of the index are made after this many lookups (past the
  // cache, only those it could not answer): a short text never pays for
  // their table.
  static constexpr std::uint64_t kBucketsAfter = 4096;
  // The set of the dictionary's words is made after this many lookups
  // past the cache, and at least one for every kDictBytesPerLookup bytes
  // of the dictionary: making it costs about 280 instructions a word (a
  // word and its line feed take about 9 bytes), and it saves about 340 on
  // each lookup past the cache, the index search and the read of the
  // dictionary (bench/lookup_rounds.sh, callgrind), so that it is made
  // about when it has paid for itself.
  static constexpr std::uint64_t kWordsAfter = 20000;
  static constexpr std::uint64_t kDictBytesPerLookup = 11;

  // check_word past the cache, which knew `cached_state` of the word.
  int look_up(DictBytes& dict, const FoldedWord& word,
              AnswerCache::State cached_state);
  void make_cache();
  // The set of the dictionary's words, when the dictionary ascends and the
  // index keeps the rule of an index file; false when it is not made.
  bool make_words(DictBytes& dict);
  // The buckets, when the index ascends strictly.
  void make_buckets();
  // The answer of the read forward from the block of `slot`.
  int read_dictionary(DictBytes& dict, const FoldedWord& word, int slot);

  WordEntry* entries_ = nullptr;
  DenseKeys keys_;  // of the index slots
  int capacity_ = 0;
  int index_count_ = 0;
  int entry_count_ = 0;
  TableMemory memory_;
  WordArena arena_;  // the word copies

  UnknownHash unknown_;
  AnswerCache cache_;
  IndexBuckets buckets_;
  BlockWords block_words_;  // index_count_ of them
  TailKeys tail_;
  DictionaryWords words_;
  std::uint64_t words_after_ = 0;  // 0: by the dictionary's size
  std::uint64_t lookups_ = 0;
};

// find_block's halving over `n` index slots, where compare(i) is
// compare_words of the word looked up and the word of slot i. find_block
// and the plain model of the tests share it.
template <typename Compare>
int find_block_by(int n, Compare compare) {
  if (n <= 0) return -1;
  if (compare(n - 1) > 0) return n - 1;
  if (compare(0) < 0) return 0;
  int lo = 0;
  int hi = n;
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    const int r = compare(mid);
    if (r < 0) {
      hi = mid;
    } else if (r == 0) {
      return mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

#endif  // CHECKER_WORD_TABLE_H_
