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

  explicit FoldedWord(std::string_view word);

  std::string_view original;
  std::uint64_t hash;
  std::size_t size;                  // original.size()
  unsigned char bytes[kMaxBytes]{};  // folded; valid when size <= kMaxBytes
};

class UnknownSet {
 public:
  // find_unknown's answer: 1 if a word of the table's unknown-word region
  // compares equal to `word`, else -1.
  int find(const WordTable& table, const FoldedWord& word);

 private:
  void catch_up(const WordTable& table);
  void insert(std::uint64_t hash, int slot);

  struct Cell {
    std::uint32_t hash_bits;
    int slot;  // -1: empty
  };
  std::vector<Cell> cells_;  // a power of two, at least twice the region
  const WordTable* table_ = nullptr;
  int index_count_ = -1;  // the region starts here
  int synced_ = 0;        // slots below this are in the set
};

class IndexKeys {
 public:
  // find_block's answer, by the same halving over the same slots.
  int find_block(const WordTable& table, std::string_view word);

 private:
  void rebuild(const WordTable& table);
  int compare_with(const WordTable& table, std::uint64_t key,
                   std::string_view word, int slot) const;

  std::vector<std::uint64_t> keys_;  // folded first 8 bytes, big-endian
  const WordTable* table_ = nullptr;
  int index_count_ = -1;
  const char* first_word_ = nullptr;  // to notice a table filled anew
};

class AnswerCache {
 public:
  static constexpr std::size_t kEntries = 1 << 14;  // 512 KiB in all

  // Empties the cache unless its answers came from this dictionary and
  // index.
  void validate(const WordTable& table, const DictStream& dict);
  // Sets *answer and returns true when an answer for `word` is cached.
  bool find(const FoldedWord& word, int* answer) const;
  void store(const FoldedWord& word, int answer);

 private:
  struct Entry {
    unsigned char size;  // 0: empty
    signed char answer;  // 1 or -1
    unsigned char bytes[FoldedWord::kMaxBytes];
  };
  static_assert(sizeof(Entry) == 32);

  std::vector<Entry> entries_;
  const WordTable* table_ = nullptr;
  std::uint64_t dict_id_ = 0;
  int index_count_ = -1;
  const char* first_word_ = nullptr;
};

class TailIndex {
 public:
  // The answer of the plain read of `dict` forward from `start`, the offset
  // of the last index entry: 1 when a word equal to `word` comes before any
  // word that sorts after it, -1 otherwise. Sets *used to false, answering
  // nothing, when the words from `start` on are too few to be worth it or
  // not in ascending order.
  int read_forward(const DictStream& dict, std::uint64_t start,
                   std::string_view word, bool* used);

 private:
  // Tails of at most this many words are read the plain way.
  static constexpr std::size_t kMinWords = 64;
  // At most this many samples are kept; beyond, the stride doubles.
  static constexpr std::size_t kMaxSamples = 1 << 19;

  void build(std::string_view bytes, std::uint64_t start);

  bool built_ = false;
  bool usable_ = false;
  std::uint64_t dict_id_ = 0;
  std::uint64_t start_ = 0;
  std::size_t stride_ = 16;
  // The offset of every stride-th word from `start` on (the first
  // included), at the word's first byte.
  std::vector<std::uint64_t> samples_;
};

struct FastLookup {
  UnknownSet unknown;
  IndexKeys index;
  AnswerCache answers;
  TailIndex tail;
};

// check_word through the fast structures: the same answer as
// check_word(table, dict, word), and the same change to the table.
// REQUIRES: the index region does not change while `fast` is used with
// this table, except by starting a new table.
int check_word(WordTable& table, const DictStream& dict, FastLookup& fast,
               std::string_view word);

#endif  // CHECKER_FAST_LOOKUP_H_
