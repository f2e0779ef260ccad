// dictsort: turns word lists into a dictionary that the checker accepts. It
// reads the white-space-separated words of the files named (standard input
// when none is named, or for the name "-") and writes them one per line,
// sorted stably in the checker's word order, or checks that they already
// are in that order.
#ifndef DICTSORT_DICTSORT_DRIVER_H_
#define DICTSORT_DICTSORT_DRIVER_H_

#include <cstdio>
#include <string>
#include <vector>

// Exit statuses.
inline constexpr int kSorted = 0;    // done; with --check: in order
inline constexpr int kUnsorted = 1;  // --check found a word out of order
inline constexpr int kFailure = 2;   // usage error, unreadable input, ...

struct DictsortOptions {
  bool unique = false;             // -u, --unique
  bool check = false;              // -c, --check
  bool help = false;               // --help
  bool version = false;            // --version
  std::vector<std::string> files;  // in order; "-" is standard input
};

// Reads the command line in the usual GNU style: options and file names in
// any order, short options may be grouped ("-uc"), "--" ends the options and
// "-" names standard input. Returns false with *error set on a usage error.
bool parse_options(int argc, char** argv, DictsortOptions* options,
                   std::string* error);

// Runs the whole program over argv[1..argc-1], writing the words or the
// help text to `out` and every message to `err`. Returns the exit status.
int run_dictsort(int argc, char** argv, std::FILE* out, std::FILE* err);

#endif  // DICTSORT_DICTSORT_DRIVER_H_
