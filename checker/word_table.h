// The checker's one in-memory structure, the word table: a fixed array of
// slots that holds a sparse index of the dictionary followed by the unknown
// words found so far, and the lookup that answers whether a word is in the
// dictionary.
//
// The table owns, beside its slots, the structures that make the lookup
// fast; each is kept up to date by the operation that changes the slots,
// and each is made only when it is needed and its memory can be had (a
// lookup without it gives the same answer, more slowly):
//  - beside the slots, the first eight folded bytes of each index word in
//    one dense array, so that find_block's halving compares numbers and
//    touches the words only where those tie;
//  - a hash over the unknown-word region, keyed by the folded word, made
//    with the first unknown word: find_unknown without the linear scan;
//  - an answer cache of a fixed number of words, made once the text has
//    asked for enough words to repay it: the answer of a dictionary read
//    depends only on the folded word, the dictionary and the index, none
//    of which change once the lookups have begun;
//  - for an index in strictly ascending order, made after some thousand
//    lookups that the answer cache could not answer:
//    where the slots of each first two folded bytes begin, so that
//    find_block halves only the slots that share the word's first two
//    bytes (the same slot as halving them all, which is unique there);
//  - for each index block that a lookup has read, the first eight folded
//    bytes and the offsets of its first few words, made once the answer
//    cache is: a read forward then compares numbers, and reads the words
//    themselves only where those tie or the block runs longer;
//  - offsets and keys of the words behind the last index entry (of every
//    few words where they are very many), made on the
//    second lookup that has to read there, and used only when those words
//    are in ascending order: a dictionary larger than the index's reach
//    is then searched by halving instead of the long read forward.
#ifndef CHECKER_WORD_TABLE_H_
#define CHECKER_WORD_TABLE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "checker_limits.h"
#include "checker_words.h"
#include "dict_stream.h"

// A word folded to lower case (A-Z only) and its hash, computed once per
// lookup and shared by the structures of the table.
struct FoldedWord {
  // Words longer than this are looked up but not cached.
  static constexpr std::size_t kMaxBytes = kMaxWord;
  // Where the key keeps the word's length; the byte after it is the place
  // of a cached state.
  static constexpr std::size_t kLengthByte = 30;

  explicit FoldedWord(std::string_view word) : FoldedWord(word, word.size()) {}
  // The same, reading the word eight bytes at a time where `readable` bytes
  // from word.data() on may be read (the bytes past the word are not used).
  // Where a whole key's worth of bytes may be read, the key is made without
  // a branch on the length, in registers, inline in the caller's loop.
  // REQUIRES: readable >= word.size().
  FoldedWord(std::string_view word, std::size_t readable) : original(word) {
    const std::size_t n = word.size();
    if (std::endian::native != std::endian::little || n == 0 || n > kMaxBytes ||
        readable < sizeof key) {
      fold_slowly(readable);
      return;
    }
    // The parts past the word's end are zero; most words end in the
    // first.
    std::uint64_t p[4] = {0, 0, 0, 0};
    const auto fold_part = [&](std::size_t k) {
      std::uint64_t x;
      std::memcpy(&x, word.data() + 8 * k, sizeof x);
      const std::size_t left = n - 8 * k;  // bytes of the word from 8k on
      if (left < 8) x &= (std::uint64_t{1} << (8 * left)) - 1;
      p[k] = fold_bytes(x);
    };
    fold_part(0);
    if (n > 8) {
      fold_part(1);
      if (n > 16) {
        fold_part(2);
        if (n > 24) fold_part(3);
      }
    }
    p[3] |= std::uint64_t{n} << (8 * (kLengthByte % 8));
    std::memcpy(key, p, sizeof key);
    set_hash(p[0], p[1], p[2], p[3]);
  }

  bool cacheable() const { return key[kLengthByte] != 0; }

  // Folds A-Z to a-z in each of the eight bytes of `x` at once; every other
  // byte, 0x80-0xFF included, stays as it is.
  static constexpr std::uint64_t fold_bytes(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t low7 = x & (0x7F * kOnes);
    // The high bit of each byte: set when its low seven bits are at least
    // 'A', and when they are more than 'Z'. No byte carries into the next.
    const std::uint64_t at_least_a = low7 + (0x80 - 'A') * kOnes;
    const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t upper = at_least_a & ~past_z & ~x & (0x80 * kOnes);
    return x | (upper >> 2);
  }

  std::string_view original;
  std::uint64_t hash;
  // For a cacheable word: its folded bytes, zero bytes up to the length
  // byte, its length and a zero byte. All zero for an empty word or one
  // longer than kMaxBytes.
  unsigned char key[32];
  static_assert(kMaxBytes < kLengthByte && kLengthByte + 2 == sizeof key,
                "the key holds a word of the longest length, its length and "
                "a state");

 private:
  // The key of a word that is empty, too long to cache, or not readable
  // a whole key at a time (and on a big-endian machine), and its hash.
  void fold_slowly(std::size_t readable);
  // The hash of the key's four words, in the byte order of memory: one
  // multiplication, the words spread over each other by rotation first,
  // and the product's upper half folded into its lower one, where the
  // tables take their index.
  void set_hash(std::uint64_t p0, std::uint64_t p1, std::uint64_t p2,
                std::uint64_t p3) {
    const std::uint64_t x =
        p0 ^ std::rotl(p1, 21) ^ std::rotl(p2, 42) ^ std::rotl(p3, 11);
    const std::uint64_t h = x * 0x9e3779b97f4a7c15ull;
    hash = h ^ (h >> 29) ^ (h >> 47);
  }
};

struct WordEntry {
  // The entry's copy of the word, zero-terminated, in the table's arena.
  const char* word = nullptr;
  std::size_t length = 0;
  // Index entries: the byte offset in `dict` from which the next
  // white-space-delimited word read yields this word. Unused otherwise.
  std::uint64_t offset = 0;
};

// Allocates blocks of memory; returns nullptr when none can be had.
using Allocator = void* (*)(std::size_t);

// Where a word table's memory comes from. The programs use the defaults.
struct TableMemory {
  // The blocks that hold the word copies (std::malloc by default). The
  // copies are packed into blocks of `chunk_bytes`; with 0 every word has
  // a block of its own (so a test can refuse single copies).
  Allocator words = nullptr;
  std::size_t chunk_bytes = 64 * 1024;
  // The blocks of the structures that exist only for speed, which must
  // come zeroed (std::calloc by default).
  void* (*speed)(std::size_t count, std::size_t size) = nullptr;
};

class WordTable {
 public:
  // A table of exactly `capacity` slots, all free. When the slots cannot
  // be had, the table has none, and every entry is refused.
  explicit WordTable(int capacity, const TableMemory& memory = TableMemory());
  // Releases the memory in large blocks, not word by word.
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
  bool has_unknown_hash() const { return cells_ != nullptr; }
  bool has_answer_cache() const { return cache_ != nullptr; }
  bool has_tail_samples() const { return tail_ready_; }
  bool has_block_words() const { return blocks_words_ != nullptr; }
  bool has_buckets() const { return bucket_starts_ != nullptr; }

 private:
  friend int check_word(WordTable&, DictStream&, const FoldedWord&);
  friend void prefetch(const WordTable&, const FoldedWord&);
  friend int add_index_entry(WordTable&, std::string_view, std::uint64_t);
  friend int find_unknown(const WordTable&, const FoldedWord&);
  friend int find_block(const WordTable&, const FoldedWord&);
  friend void add_unknown_word(WordTable&, const FoldedWord&);

  // What the answer cache knows of a word.
  enum State : unsigned char {
    kNone = 0,      // nothing cached
    kKnown = 1,     // in the dictionary
    kUnknown = 2,   // not in the dictionary, not in the unknown-word region
    kRecorded = 3,  // in the unknown-word region
  };
  struct alignas(32) CacheEntry {
    unsigned char bytes[32];  // a FoldedWord key, the state in its last byte
  };
  static constexpr std::size_t kCacheEntries = 1 << 16;  // 2 MiB
  // The cache is made after this many lookups.
  static constexpr std::uint64_t kCacheAfter = 512;
  // The buckets of the index are made after this many lookups (past the
  // cache, only those it could not answer): a short text never pays for
  // their table.
  static constexpr std::uint64_t kBucketsAfter = 4096;
  // Behind the last index entry, every word is sampled when there are more
  // than kTailMinWords; at most kTailMaxSamples (4 MiB) are kept, beyond
  // which every second, fourth, ... word is.
  static constexpr std::size_t kTailStride = 1;
  static constexpr std::size_t kTailMinWords = 64;
  static constexpr std::size_t kTailMaxSamples = 1 << 18;

  // The first words of an index block, from its offset on: their keys
  // and where they start, and where the read goes on after them.
  static constexpr int kBlockWords = 8;
  struct BlockWords {
    std::uint64_t keys[kBlockWords];
    std::uint64_t starts[kBlockWords];
    std::uint64_t after;
    int count;  // words kept, plus one; 0: not read yet
  };

  // A copy of `word` with a terminating zero byte, or nullptr.
  char* copy_word(std::string_view word);
  // What the cache knows of `word`.
  State cached(const FoldedWord& word) const {
    if (cache_ == nullptr || !word.cacheable()) return kNone;
    const CacheEntry& e = cache_[word.hash & (kCacheEntries - 1)];
    // Compares all but the state byte, eight bytes at a time.
    std::uint64_t a[4];
    std::uint64_t b[4];
    std::memcpy(a, e.bytes, sizeof a);
    std::memcpy(b, word.key, sizeof b);
    const std::uint64_t state_mask = std::endian::native == std::endian::little
                                         ? ~(0xFFull << 56)
                                         : ~0xFFull;
    const std::uint64_t diff = (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) |
                               ((a[3] ^ b[3]) & state_mask);
    if (diff != 0) return kNone;
    return static_cast<State>(e.bytes[sizeof e.bytes - 1]);
  }
  void cache(const FoldedWord& word, State state);
  // check_word past the cache, which knew `cached_state` of the word.
  int look_up(DictStream& dict, const FoldedWord& word, State cached_state);
  void make_cache();
  void make_buckets();
  void insert_unknown(const FoldedWord& word, int slot);
  // The answer of the read forward from the block of `slot`.
  int read_dictionary(DictStream& dict, const FoldedWord& word, int slot);
  void make_tail_samples(DictStream& dict, std::uint64_t start);

  WordEntry* entries_ = nullptr;
  std::uint64_t* keys_ = nullptr;  // of the index slots
  int capacity_ = 0;
  int index_count_ = 0;
  int entry_count_ = 0;
  TableMemory memory_;

  // The word copies: a list of blocks, the newest first.
  struct Block {
    Block* next;
  };
  Block* blocks_ = nullptr;
  char* free_ = nullptr;  // room left in the newest chunk
  std::size_t free_bytes_ = 0;

  // The unknown-word hash: open addressing, each cell the hash's upper 32
  // bits and the slot + 1 (0: empty).
  std::uint64_t* cells_ = nullptr;
  std::size_t cell_mask_ = 0;
  bool cells_tried_ = false;

  CacheEntry* cache_ = nullptr;
  // The index slots whose key's upper 16 bits (the first two folded
  // bytes) are b: bucket_starts_[b] to bucket_starts_[b + 1] - 1. Made
  // for the first `bucketed_` slots, used while the index has as many.
  static constexpr std::size_t kBuckets = std::size_t{1} << 16;
  static constexpr int kBucketsMinSlots = 64;
  std::int32_t* bucket_starts_ = nullptr;
  int bucketed_ = 0;
  BlockWords* blocks_words_ = nullptr;  // index_count_ of them
  std::uint64_t lookups_ = 0;

  // The samples behind the last index entry: each word's first eight
  // folded bytes, which the halving reads, and where it starts.
  std::uint64_t* tail_keys_ = nullptr;
  std::uint64_t* tail_offsets_ = nullptr;
  std::size_t tail_count_ = 0;
  std::size_t tail_stride_ = kTailStride;
  int tail_reads_ = 0;
  bool tail_ready_ = false;  // made and usable
  bool tail_tried_ = false;  // made, or found unusable
};

// 1 if `word` is in the dictionary `dict`, -1 if not. An unknown word is
// recorded in the unknown-word region (if there is room and memory).
// REQUIRES: word is 1 to kMaxWord letters and digits.
inline int check_word(WordTable& table, DictStream& dict,
                      const FoldedWord& word) {
  // The cache holds every cacheable word of the unknown-word region that
  // it has not lost to another word, so a hit answers find_unknown too.
  const WordTable::State state = table.cached(word);
  if (state == WordTable::kKnown) return 1;
  if (state == WordTable::kRecorded) return -1;
  return table.look_up(dict, word, state);
}
inline int check_word(WordTable& table, DictStream& dict,
                      std::string_view word) {
  return check_word(table, dict, FoldedWord(word));
}

// Appends an index entry. Returns 1, or -1 when the table is full, no
// memory is left for the copy, or the unknown-word region is no longer
// empty (the table is then unchanged).
int add_index_entry(WordTable& table, std::string_view word,
                    std::uint64_t offset);

// 1 if a word of the unknown-word region compares equal to `word`, else -1.
int find_unknown(const WordTable& table, const FoldedWord& word);

// The index slot at which the dictionary read for `word` starts: the entry
// equal to it, else the last entry that sorts before it, else slot 0.
// Returns -1 when the index region is empty.
int find_block(const WordTable& table, const FoldedWord& word);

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

// Appends `word` to the unknown-word region; does nothing when the table is
// full or no memory is left.
// REQUIRES: find_unknown(table, word) is -1.
void add_unknown_word(WordTable& table, const FoldedWord& word);

// Asks the processor to fetch what a lookup of `word` reads first, so that
// a caller that knows the next word can have it fetched while the current
// one is looked up. Changes nothing.
inline void prefetch(const WordTable& table, const FoldedWord& word) {
  if (table.cache_ != nullptr) {
    __builtin_prefetch(table.cache_ +
                       (word.hash & (WordTable::kCacheEntries - 1)));
  }
}

#endif  // CHECKER_WORD_TABLE_H_
