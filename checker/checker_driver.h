// The program entry shared by both checker programs: it loads the index,
// echoes every named text file and prints, under each line piece that holds
// unknown words, a marker line with `*` under every byte of those words.
#ifndef CHECKER_CHECKER_DRIVER_H_
#define CHECKER_CHECKER_DRIVER_H_

#include <cstdio>
#include <string_view>

#include "byte_reader.h"
#include "checker_config.h"
#include "checker_limits.h"
#include "checker_state.h"

// Runs a whole checker program over the files named in argv[1..argc-1].
// Returns the exit status, which is always 1.
int run_checker(const CheckerConfig& config, int argc, char** argv);

// Echoes and checks the text read from `in` to its end.
void check_file(Checker& checker, ByteReader& in);

// Finds the next word of the zero-terminated `piece` from `*scan`: sets
// `*word_start` to its first byte and `*scan` past its last, copies at most
// kMaxWord bytes of it into `word` (zero-terminated) and returns the length
// of the whole run, which may exceed kMaxWord. Returns 0, leaving `*scan` on
// the terminating zero, when the piece holds no further word.
// REQUIRES: word has room for kMaxWord + 1 bytes.
int next_word(const char* piece, int* scan, char* word, int* word_start);

// 1 for an ASCII letter or digit, -1 for every other byte.
int is_word_char(unsigned char c);

// Writes "Can't open NAME!" to standard error and ends the process with
// status 1, after writing out what is buffered for standard output.
[[noreturn]] void cannot_open(const char* name);

// Writes `text` and a line feed to `out`.
void report_line(std::FILE* out, std::string_view text);

#endif  // CHECKER_CHECKER_DRIVER_H_
