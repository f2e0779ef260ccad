// The checker's one in-memory structure: a fixed table that holds a sparse
// index of the dictionary followed by the unknown words found so far, and
// the lookup that answers whether a word is in the dictionary.
#ifndef CHECKER_WORD_TABLE_H_
#define CHECKER_WORD_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dict_stream.h"

struct WordEntry {
  // The entry's own heap copy of the word, zero-terminated, in a block of
  // exactly length + 1 bytes. Owned by the table, never freed.
  char* word = nullptr;
  // Index entries: the byte offset in `dict` from which the next
  // white-space-delimited word read yields this word. Unused otherwise.
  std::uint64_t offset = 0;
};

struct WordTable {
  // Allocates the word copies; returns nullptr when no memory is left. The
  // blocks are released with std::free.
  using Allocator = void* (*)(std::size_t);

  // A table of exactly `capacity` slots, all free.
  explicit WordTable(int capacity, Allocator allocate = nullptr);
  // Releases the word copies; in the programs this happens only at exit.
  ~WordTable();
  WordTable(const WordTable&) = delete;
  WordTable& operator=(const WordTable&) = delete;

  std::vector<WordEntry> entries;  // `capacity` slots; never resized
  // Slots 0 to index_count - 1: the index, in dictionary order.
  int index_count = 0;
  // Slots index_count to entry_count - 1: unknown words, in order found.
  int entry_count = 0;
  Allocator allocate;

  int capacity() const { return static_cast<int>(entries.size()); }
};

// The checker's word order: byte by byte with A-Z folded to a-z, bytes
// compared as unsigned values, a proper prefix first. Returns -1, 0 or +1.
int compare_words(std::string_view a, std::string_view b);

// 1 if `word` is in the dictionary, -1 if not. An unknown word is recorded
// in the unknown-word region (if there is room).
// REQUIRES: word is 1 to 29 letters and digits.
int check_word(WordTable& table, const DictStream& dict_stream,
               std::string_view word);

// Appends an index entry. Returns 1, or -1 when the table is full or no
// memory is left for the copy (the table is then unchanged).
// REQUIRES: no unknown word has been recorded yet.
int add_index_entry(WordTable& table, std::string_view word,
                    std::uint64_t offset);

// 1 if a word of the unknown-word region compares equal to `word`, else -1.
int find_unknown(const WordTable& table, std::string_view word);

// The index slot at which the dictionary read for `word` starts: the entry
// equal to it, else the last entry that sorts before it, else slot 0.
// Returns -1 when the index region is empty.
int find_block(const WordTable& table, std::string_view word);

// find_block's halving over `n` index slots, where compare(i) is
// compare_words of the word looked up and the word of slot i. Shared by
// find_block and the faster lookups, which compare by other means but must
// land on the same slot.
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
void add_unknown_word(WordTable& table, std::string_view word);

#endif  // CHECKER_WORD_TABLE_H_
