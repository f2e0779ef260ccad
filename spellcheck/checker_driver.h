// The program entry shared by both checker programs: it loads the index,
// echoes every named text file and prints, under each line piece that holds
// unknown words, a marker line with `*` under every byte of those words.
#ifndef SPELLCHECK_CHECKER_DRIVER_H_
#define SPELLCHECK_CHECKER_DRIVER_H_

#include <cstdio>
#include <string_view>

#include "base/byte_reader.h"
#include "spellcheck/checker_config.h"
#include "spellcheck/checker_state.h"

// Runs a whole checker program called `program` (the name its messages on
// standard error begin with) over the files named in argv[1..argc-1].
// Returns the exit status, which is always 1; or, for --help or --version
// as the one argument, writes the usage or the version and returns 0.
int run_checker(const CheckerConfig& config, const char* program, int argc,
                char** argv);

// Echoes and checks the text read from `in` to its end. Returns false when
// the output could not be written (errno says why); the check stops there.
bool check_file(Checker& checker, ByteReader& in);

// Writes "Can't open NAME!" to standard error and ends the process with
// status 1, after writing out what is buffered for standard output; when
// that cannot be written, the run ends at that write error, told as
// "PROGRAM: write error: REASON".
[[noreturn]] void cannot_open(const char* program, const char* name);

// Writes `text` and a line feed to `out`.
void report_line(std::FILE* out, std::string_view text);

#endif  // SPELLCHECK_CHECKER_DRIVER_H_
