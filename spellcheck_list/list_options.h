// The command line of spellcheck-list, read with getopt_long in the usual
// GNU style: options and file names in any order, short options grouped
// ("-wu"), "--" ending the options, "-" naming standard input, long options
// by their whole names only, and --dict and --accept taking their file as
// "--dict=FILE" or "--dict FILE".
#ifndef SPELLCHECK_LIST_LIST_OPTIONS_H_
#define SPELLCHECK_LIST_LIST_OPTIONS_H_

#include <string_view>

struct ListOptions {
  bool words = false;    // -w, --words: only the words, one per line
  bool unique = false;   // -u, --unique: each distinct word once
  bool help = false;     // -h, --help
  bool version = false;  // --version
  // --strict: every word that spellcheck marks, none skipped as a number,
  // a part of an address or a foreign word.
  bool strict = false;
  bool recursive = false;  // -r, --recursive: the files below directories
  // The dictionary named by --dict, or nullptr to look for one (see
  // find_dictionary); its index is this name followed by "dx".
  const char* dict = nullptr;
  // The file names in the order given ("-" is standard input), and the
  // lists of accepted words named by --accept, in the order given; they
  // point into argv. Set by parse_list_options into one array of room for
  // argc names that the caller supplies: the files from its start, the
  // lists behind them.
  const char** files = nullptr;
  int file_count = 0;
  const char** accept_lists = nullptr;
  int accept_count = 0;
};

// What is wrong with a command line.
struct OptionError {
  enum Kind {
    kNone,
    kInvalid,          // an unknown short option: `letter`
    kUnrecognized,     // an unknown long option: `text`, as given
    kNeedsArgument,    // `text`: the option, which lacks its argument
    kTakesNoArgument,  // `text`: the option, given "=..." that it refuses
  };
  Kind kind = kNone;
  char letter = 0;
  std::string_view text;
};

// Reads argv[1..argc-1] into *options, the names into `files`. Returns
// false with *error set on a usage error.
// REQUIRES: files has room for argc names.
bool parse_list_options(int argc, char** argv, const char** files,
                        ListOptions* options, OptionError* error);

#endif  // SPELLCHECK_LIST_LIST_OPTIONS_H_
