// The checker's two files: the dictionary `dict`, a sorted word list that
// the user supplies, and the index `dictdx`, which the checker writes from
// `dict` when it finds none and reads on every later run.
//
// `dictdx` format (DO NOT CHANGE: both checker programs and every index
// already written depend on it): one line per sampled dictionary word, in
// dictionary order: the word, one blank, its byte offset in `dict` in
// lower-case hexadecimal without leading zeros, and a line feed ("%s %lx\n").
#ifndef CHECKER_DICTIONARY_FILES_H_
#define CHECKER_DICTIONARY_FILES_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "byte_reader.h"
#include "checker_state.h"

// Opens `dict` as the dictionary stream and fills the index region, from
// `dictdx` or, when that cannot be opened for reading, by build_index.
// Ends the process through cannot_open when `dict` cannot be opened.
void load_index(Checker& checker);

// Creates the index file `name` (ending the process through cannot_open
// when it cannot), reads the whole dictionary stream, and writes a line and
// adds an index entry for every sampled word.
void build_index(Checker& checker, const char* name);

// 1 when word number `count` (counted from 1) is sampled, -1 when not.
int is_sampled(std::int64_t count, std::int16_t interval);

// Writes one index line for `word` at `offset` to `stream`.
void write_index_line(std::string_view word, std::uint64_t offset,
                      std::FILE* stream);

// Reads a word and a hexadecimal number, as an index line holds them: skips
// white space, takes the word up to the next white space, skips white space
// again and takes the longest run of hexadecimal digits as the number. The
// number is left unchanged when no digit follows, and saturates at the
// largest value instead of overflowing; the first byte not taken stays
// unread. Returns 0 when the input ends before a word begins, else 1.
int read_word_and_hex(ByteReader& in, std::string* word, std::uint64_t* number);

#endif  // CHECKER_DICTIONARY_FILES_H_
