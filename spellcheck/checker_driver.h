// The program entry shared by both checker programs: it loads the index,
// echoes every named text file and prints, under each line piece that holds
// unknown words, a marker line with `*` under every byte of those words.
#ifndef SPELLCHECK_CHECKER_DRIVER_H_
#define SPELLCHECK_CHECKER_DRIVER_H_

#include <cstdio>
#include <string_view>

#include "base/byte_reader.h"
#include "base/status.h"
#include "spellcheck/checker_config.h"
#include "spellcheck/checker_state.h"
#include "spellcheck/checker_status.h"

// Runs a whole checker program called `program` (the name its messages on
// standard error begin with) over the files named in argv[1..argc-1].
// Returns the exit status, which is always kCheckerStatus; or, for --help
// or --version as the one argument, writes the usage or the version and
// returns kCheckerHelpStatus. Ends the run at the first failure that ends
// it (a file that cannot be opened, a failed write, a `dict` that cannot
// be read through) and returns; nothing here ends the process.
int run_checker(const CheckerConfig& config, const char* program, int argc,
                char** argv);

// Echoes and checks the text read from `in` to its end. Fails with the
// write's errno when the output could not be written; the check stops
// there.
Status check_file(Checker& checker, ByteReader& in);

// Writes "Can't open NAME!" to standard error, after writing out what is
// buffered for standard output; when that cannot be written, tells that
// write error instead, as "PROGRAM: write error: REASON". Returns the exit
// status (kCheckerStatus) with which the run then ends.
int cannot_open(const char* program, const char* name);

// Writes `text` and a line feed to `out`.
void report_line(std::FILE* out, std::string_view text);

#endif  // SPELLCHECK_CHECKER_DRIVER_H_
