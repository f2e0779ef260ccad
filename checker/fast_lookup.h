// Derived data that makes the word table's lookup fast without changing a
// single answer or a single slot of the table. Each structure is a function
// of the table's slots or of the dictionary's bytes; it notices when it lags
// behind them and catches up (or starts afresh), so the table stays the one
// place where words are recorded, and the plain operations of word_table.h
// remain the definition of every answer.
//
//  - UnknownSet: a hash over the unknown-word region, keyed by the folded
//    word: find_unknown without the linear scan.
//  - IndexKeys: the first eight folded bytes of every index word in one
//    contiguous array: find_block's halving, comparing whole words only
//    where those bytes tie.
//  - AnswerCache: a fixed number of dictionary answers, keyed by the folded
//    word. The answer of a dictionary read depends only on the folded word,
//    the dictionary's bytes and the index, none of which change during a
//    run.
//  - DictTokens: the dictionary's words with their first eight folded
//    bytes, for the short reads forward from an index entry.
//  - TailIndex: every few words' offsets behind the last index entry, for
//    the long reads forward that a dictionary larger than the index's reach
//    makes. Used only when those words are in ascending order, where a
//    halving finds the word at which the plain read would stop.
#ifndef CHECKER_FAST_LOOKUP_H_
#define CHECKER_FAST_LOOKUP_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dict_stream.h"
#include "word_table.h"

// A word folded to lower case (A-Z only) and its hash, computed once per
// lookup and shared by the structures below.
struct FoldedWord {
  // Words longer than this are looked up but not cached.
  static constexpr std::size_t kMaxBytes = 30;

  explicit FoldedWord(std::string_view word) : FoldedWord(word, word.size()) {}
  // The same, reading the word eight bytes at a time where `readable` bytes
  // from word.data() on may be read (the bytes past the word are not used).
  // REQUIRES: readable >= word.size().
  FoldedWord(std::string_view word, std::size_t readable);

  bool cacheable() const { return key[kMaxBytes] != 0; }

  std::string_view original;
  std::uint64_t hash;
  // For a cacheable word: its folded bytes, zero bytes up to byte 29, its
  // length in byte 30 and a zero byte (the place of a cached state). All
  // zero for an empty word or one longer than kMaxBytes.
  unsigned char key[32];
};

class UnknownSet {
 public:
  // Empties the set, for a table with `capacity` slots whose unknown-word
  // region starts at `index_count`.
  void reset(int capacity, int index_count);
  // Takes in slot `slot`, the next of the region.
  void add(const WordTable& table, int slot);
  // Slots below this are in the set.
  int synced() const { return synced_; }
  // find_unknown's answer: 1 if a word of the table's unknown-word region
  // compares equal to `word`, else -1.
  int find(const WordTable& table, const FoldedWord& word) const;

 private:
  struct Cell {
    std::uint32_t hash_bits;
    int slot;  // -1: empty
  };
  std::vector<Cell> cells_;  // a power of two, at least twice the region
  int index_count_ = 0;      // the region starts here
  int synced_ = 0;
};

class IndexKeys {
 public:
  void rebuild(const WordTable& table);
  // find_block's answer, by the same halving over the same slots.
  int find_block(const WordTable& table, const FoldedWord& word) const;
  // The first eight bytes of `word`, folded, as a big-endian number with
  // zero bytes after a shorter word. Where the keys of two words differ,
  // they sort as the words do under compare_words.
  static std::uint64_t key_for(const FoldedWord& word);

 private:
  int compare_with(const WordTable& table, std::uint64_t key,
                   std::string_view word, int slot) const;

  std::vector<std::uint64_t> keys_;  // folded first 8 bytes, big-endian
};

class AnswerCache {
 public:
  // What is known of a word.
  enum State : unsigned char {
    kNone = 0,      // nothing cached
    kKnown = 1,     // in the dictionary
    kUnknown = 2,   // not in the dictionary, not in the unknown-word region
    kRecorded = 3,  // in the unknown-word region
  };
  static constexpr std::size_t kEntries = 1 << 16;  // 2 MiB in all

  void reset();
  State find(const FoldedWord& word) const;
  // REQUIRES: word.cacheable().
  void store(const FoldedWord& word, State state);
  void prefetch(const FoldedWord& word) const {
    if (!entries_.empty()) {
      __builtin_prefetch(entries_.data() + (word.hash & (kEntries - 1)));
    }
  }

 private:
  // The key of a FoldedWord with the state in its last byte.
  struct alignas(32) Entry {
    unsigned char bytes[32];
  };
  static constexpr std::size_t kStateByte = 31;

  std::vector<Entry> entries_;
};

class TailIndex {
 public:
  void reset() { built_ = false; }
  // The answer of the plain read of `bytes` forward from `start`, the
  // offset of the last index entry: 1 when a word equal to `word` comes
  // before any word that sorts after it, -1 otherwise. Sets *used to false,
  // answering nothing, when the words from `start` on are too few to be
  // worth it or not in ascending order.
  int read_forward(std::string_view bytes, std::uint64_t start,
                   std::string_view word, bool* used);
  // Whether the words from `start` on are many and in ascending order, so
  // that a halving over them finds where the plain read would stop.
  bool ascending(std::string_view bytes, std::uint64_t start) {
    if (!built_ || start_ != start) build(bytes, start);
    return usable_;
  }

 private:
  // Tails of at most this many words are read the plain way.
  static constexpr std::size_t kMinWords = 64;
  // At most this many samples are kept; beyond, the stride doubles.
  static constexpr std::size_t kMaxSamples = 1 << 19;

  void build(std::string_view bytes, std::uint64_t start);

  bool built_ = false;
  bool usable_ = false;
  std::uint64_t start_ = 0;
  std::size_t stride_ = 16;
  // The offset of every stride-th word from `start` on (the first
  // included), at the word's first byte.
  std::vector<std::uint64_t> samples_;
};

// The dictionary's words as an array: where each starts, how long it is and
// its first eight folded bytes, so that a read forward compares numbers
// and touches the bytes only where those tie. Kept for dictionaries of at
// most kMaxWords words without a zero byte; larger ones are read the plain
// way.
class DictTokens {
 public:
  static constexpr std::size_t kMaxWords = 1 << 18;  // 4 MiB at most

  void build(std::string_view bytes);
  bool usable() const { return usable_; }
  // The number of the first word that a read from `pos` yields, the number
  // of words when it yields none, or -1 when `pos` lies inside a word (the
  // read would yield the rest of it) or the array is not usable.
  long first_word_at(std::uint64_t pos) const;
  // The answer of the plain read forward, starting at word `first`.
  // REQUIRES: usable(); `key` is the key of `word` as IndexKeys makes it.
  int read_forward(std::string_view bytes, long first, std::string_view word,
                   std::uint64_t key) const;
  // The same answer for words from `first` on that are in ascending order,
  // found by halving: the plain read stops at the first of them that does
  // not sort before `word`.
  int search_ascending(std::string_view bytes, long first,
                       std::string_view word, std::uint64_t key) const;

 private:
  bool usable_ = false;
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> lengths_;
};

// The fast structures of one table and one dictionary. They are rebuilt
// when the table, its index or the dictionary's contents are not those they
// were built from, and they take in the unknown words that the table gained
// since the last lookup, however it gained them.
class FastLookup {
 public:
  // check_word's answer and its change to the table.
  int check_word(WordTable& table, const DictStream& dict,
                 std::string_view word) {
    return check_word(table, dict, FoldedWord(word));
  }
  // The same, for a word folded beforehand.
  int check_word(WordTable& table, const DictStream& dict,
                 const FoldedWord& word);
  // Asks the processor to fetch what a lookup of `word` reads first, so
  // that a caller that knows the next word can have it fetched while the
  // current one is looked up. Changes nothing.
  void prefetch(const FoldedWord& word) const { answers_.prefetch(word); }

 private:
  // True when the structures are those of `table` and `dict` and have taken
  // in the whole unknown-word region.
  bool current(const WordTable& table, const DictStream& dict) const {
    return table_ == &table && unknown_.synced() == table.entry_count &&
           dict_id_ == dict.id() && index_count_ == table.index_count &&
           first_word_ ==
               (table.index_count > 0 ? table.entries[0].word : nullptr);
  }
  void sync(const WordTable& table, const DictStream& dict);
  int read_dictionary(const WordTable& table, std::string_view bytes,
                      const FoldedWord& word);

  UnknownSet unknown_;
  IndexKeys index_;
  AnswerCache answers_;
  TailIndex tail_;
  DictTokens tokens_;
  // For each index slot, the word of tokens_ at which its block starts
  // (first_word_at of its offset).
  std::vector<long> slot_words_;
  bool dict_has_nul_ = false;
  // What the structures were built from.
  const WordTable* table_ = nullptr;
  std::uint64_t dict_id_ = 0;
  int index_count_ = -1;
  const char* first_word_ = nullptr;
};

// check_word through the fast structures: the same answer as
// check_word(table, dict, word), and the same change to the table.
// REQUIRES: the index region does not change while `fast` is used with
// this table, except by starting a new table.
inline int check_word(WordTable& table, const DictStream& dict,
                      FastLookup& fast, std::string_view word) {
  return fast.check_word(table, dict, word);
}

#endif  // CHECKER_FAST_LOOKUP_H_
