// The hyphenator's spine: the filter that cuts standard input into
// white-space-separated tokens and writes each on a line of its own, lowered
// and with a hyphen at every hyphenation point; and find_hyphens, which
// decides whether a token is a word and runs the two hyphenation stages on
// it.
//
// No bound is put on the length of a line or a token or on the number of
// hyphen positions: the buffers grow to the longest token seen and are
// reused, so memory is bounded by the longest token, not by the longest
// line or the input.
#ifndef HYPHENATOR_HYPHENATE_DRIVER_H_
#define HYPHENATOR_HYPHENATE_DRIVER_H_

#include <cstddef>
#include <string_view>

#include "hyphenator/hyphen_list.h"
#include "hyphenator/prepared_word.h"

// Fills `list` with the hyphen positions of the prepared token `word`. A
// token qualifies when it is a run of at least 5 ASCII letters and nothing
// else; for any other token the list is left empty.
// REQUIRES: list.reset(word.size()) was called.
void find_hyphens(const PreparedWord& word, WordSpan& span, HyphenList& list);

// Prepares `token` into `word` and fills `list` with its hyphen positions.
// Returns false, with `list` unusable, when memory for a token of this size
// runs short.
bool find_hyphens(std::string_view token, PreparedWord& word, WordSpan& span,
                  HyphenList& list);

// Where hyphenate_stream takes its input from: reads up to `size` bytes
// into `buffer` and returns the number read, 0 at the end of the input or
// -1, with errno set, on an error.
using ReadFunction = long (*)(void* context, unsigned char* buffer,
                              std::size_t size);

// Reads the file descriptor `in_fd` in large blocks and writes the
// hyphenated tokens of its lines to `out_fd` in large blocks, holding no
// more than one token at a time. A zero byte ends its line: the bytes after
// it, up to the line feed, give nothing. Returns the exit status: 0 when
// all input was read and all output written; 1, after one line on
// `err_fd`, when the input could not be read ("hyphenate: read error:
// ...", after the output of everything read before it), output could not
// be written ("hyphenate: write error: ...") or a token could not be held
// in memory (what came before it is written first).
int hyphenate_stream(int in_fd, int out_fd, int err_fd);

// hyphenate_stream with its input read through `read`, given `context`,
// in blocks of whatever size each call returns.
int hyphenate_stream(ReadFunction read, void* context, int out_fd, int err_fd);

// The program: with "--help" or "--version" as its one argument, writes
// the usage or the version to `out_fd` and returns 0 (1, after a line on
// `err_fd`, when it cannot be written); with any other arguments, which
// are ignored, hyphenate_stream from `in_fd` to `out_fd`.
int run_hyphenate(int argc, const char* const* argv, int in_fd, int out_fd,
                  int err_fd);

#endif  // HYPHENATOR_HYPHENATE_DRIVER_H_
