// The checker's word table and lookup written out literally, as the design
// gives them: a linear find_unknown, find_block's halving over the words,
// and the read forward through the stored bytes of the dictionary from an
// index entry's offset. Test-only: the oracle that the differential tests
// and the fuzzers compare every answer and every table slot of the
// programs' engine with. Also the index sampling and the word cutting, for
// the tests that need them.
#ifndef CHECKER_TESTING_PLAIN_CHECKER_H_
#define CHECKER_TESTING_PLAIN_CHECKER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/allocator.h"
#include "checker/checker_limits.h"
#include "checker/word_table.h"

namespace plain {

// The table of the design: `capacity` slots, the index region and then the
// unknown words, each slot a word copy (and an offset for index slots).
struct Table {
  // `memory` is asked once for every word copy; nullptr refuses it.
  explicit Table(int capacity, const Memory& memory = Memory())
      : capacity(capacity), memory(memory) {}

  int capacity;
  Memory memory;
  std::vector<std::string> words;      // entry_count slots in use
  std::vector<std::uint64_t> offsets;  // index_count of them
  int index_count = 0;
  int entry_count() const { return static_cast<int>(words.size()); }
};

int compare_words(std::string_view a, std::string_view b);
int add_index_entry(Table& table, std::string_view word, std::uint64_t offset);
int find_unknown(const Table& table, std::string_view word);
int find_block(const Table& table, std::string_view word);
void add_unknown_word(Table& table, std::string_view word);
// The design's check_word over the stored bytes of `dict`.
int check_word(Table& table, std::string_view dict, std::string_view word);

// Whether the engine's table holds exactly the slots of the plain one
// (words, offsets, counts); `why` tells the first difference.
bool same_slots(const WordTable& engine, const Table& model, std::string* why);

// One line of the index that building from a dictionary makes.
struct IndexLine {
  std::string word;  // up to a NUL byte of its token
  std::uint64_t offset;
};
// The sampled words of `dict`, with their offsets, as build_index samples
// them; and the index file they make.
std::vector<IndexLine> sample_index(std::string_view dict, int interval);
std::string index_file(const std::vector<IndexLine>& lines);

// Whether load_index takes the index file `dictdx` for `dict` (a regular
// file) as it stands, read line by line as the design reads it (a word
// without a number keeps the offset before it, 0 at first): each of its
// first `max_lines` lines names the word of `dict` at its offset (0 or a
// white-space byte at it or just before it, the word read from there equal
// up to a NUL byte), the first at or before the first word, none before
// the one before it; a word longer than `dict` fails at once; and a `dict`
// with a word needs a line.
bool index_matches(std::string_view dict, std::string_view dictdx,
                   std::size_t max_lines);

// 1 for an ASCII letter or digit, -1 for every other byte.
int is_word_char(unsigned char c);
// The programs' find_word, a byte at a time over the zero-terminated
// `piece`: the next run of letters and digits from `*scan` (its first byte
// in `*word_start`, `*scan` past it) and its length; 0, with `*scan` on
// the terminating zero, when there is none.
int find_word(const char* piece, int* scan, int* word_start);
// Finds the next word of the zero-terminated `piece` from `*scan`, copies
// at most kMaxWord bytes of it into `word` (zero-terminated) and returns
// the length of the whole run; 0 when there is none. The design's
// next_word, over find_word above.
int next_word(const char* piece, int* scan, char* word, int* word_start);

}  // namespace plain

#endif  // CHECKER_TESTING_PLAIN_CHECKER_H_
