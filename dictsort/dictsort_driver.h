// dictsort: turns word lists into a dictionary that the checker accepts. It
// reads the white-space-separated words of the files named (standard input
// when none is named, or for the name "-") and writes them one per line,
// sorted stably in the checker's word order, or checks that they already
// are in that order.
//
// Nothing here throws or ends the process when memory runs short: buffers
// are taken with malloc/realloc and a failure is told as "out of memory"
// with exit status 2, before anything is written to standard output.
#ifndef DICTSORT_DICTSORT_DRIVER_H_
#define DICTSORT_DICTSORT_DRIVER_H_

#include <cstdio>

// Exit statuses.
inline constexpr int kSorted = 0;    // done; with --check: in order
inline constexpr int kUnsorted = 1;  // --check found a word out of order
inline constexpr int kFailure = 2;   // usage error, unreadable input, ...

struct DictsortOptions {
  bool unique = false;   // -u, --unique
  bool check = false;    // -c, --check
  bool help = false;     // --help
  bool version = false;  // --version
  // The file names in order, "-" for standard input: the front of argv[1..],
  // where parse_options gathers them.
  char** files = nullptr;
  int file_count = 0;
};

// What was wrong with a command line.
struct UsageError {
  const char* argument = nullptr;  // the argument that holds the option
  char letter = '\0';  // the unknown short option; '\0': a long option
};

// Reads the command line with getopt_long in the usual GNU style: options
// and file names in any order, short options may be grouped ("-uc"), "--"
// ends the options, "-" names standard input and long options are known by
// their whole names only. The file names are moved, in order, to the front
// of argv[1..] (argv[0] stays), so that nothing is allocated. Returns false
// with *error set on a usage error.
bool parse_options(int argc, char** argv, DictsortOptions* options,
                   UsageError* error);

// Runs the whole program over argv[1..argc-1], writing the words or the
// help text to `out` and every message to `err`. Returns the exit status.
int run_dictsort(int argc, char** argv, std::FILE* out, std::FILE* err);

#endif  // DICTSORT_DICTSORT_DRIVER_H_
