// Reading the index file `dictdx`: opening it, reading its lines (a word
// and a hexadecimal offset each) and loading those that name the `dict`
// word at their offset into the word table.
#ifndef CHECKER_INDEX_READER_H_
#define CHECKER_INDEX_READER_H_

#include <cstdint>

#include "base/byte_buffer.h"
#include "base/byte_reader.h"
#include "checker/dict_bytes.h"
#include "checker/word_table.h"

// Opens the index file for reading, as open_input_file does, without
// waiting for a writer when it is a FIFO. Sets *regular to whether it is a
// regular file. Returns the descriptor, or -1 with errno set.
int open_index_file(const char* path, bool* regular);

// Loads the lines of the index file read by `index_stream` into the index
// region of `table` as long as each names the word of `dict` at its offset
// (see IndexCheck), with `word` as room for a line read piece by piece.
// `regular` tells whether the index file is a regular file: in one that is
// not, a run of white space or digits longer than a block ends the read.
// Returns false at the first line that does not pass, or when `dict` holds
// a word and the index no line; the table then holds part of the index.
// Returns true, with *load_refused set, when the table refused an
// entry (full, or no memory for the copy) and loading stopped there.
bool load_index_lines(WordTable& table, DictBytes& dict,
                      ByteReader& index_stream, ByteBuffer& word, bool regular,
                      bool* load_refused);

// Reads a word and a hexadecimal number, as an index line holds them: skips
// white space, takes the word up to the next white space (a NUL byte ends
// the word as stored, the read goes on past it), skips white space again
// and takes the longest run of hexadecimal digits as the number. The
// number is left unchanged when no digit follows, and saturates at the
// largest value instead of overflowing; the first byte not taken stays
// unread. Returns 0 when the input ends before a word begins, -1 when the
// word could not be held (no memory; the line is read on regardless), -2
// when the word (all its bytes, a NUL byte and those after it included)
// is longer than `max_word` or a run of white space or digits longer than
// `max_run` (the read stops there), else 1.
int read_word_and_hex(ByteReader& in, ByteBuffer* word, std::uint64_t* number,
                      std::uint64_t max_word = UINT64_MAX,
                      std::uint64_t max_run = UINT64_MAX);

#endif  // CHECKER_INDEX_READER_H_
