// The command line of spellcheck-list, read with getopt_long in the usual
// GNU style: options and file names in any order, short options grouped
// ("-wu"), "--" ending the options, "-" naming standard input, long options
// by their whole names only, and --dict and --accept taking their file as
// "--dict=FILE" or "--dict FILE". The options that ispell's callers pass
// (-a, -l, -v, -d DICT, -p FILE, and -m, -B, -C, -S, which change nothing
// here) are read too. The same reader takes the lines of .spellcheckrc
// (config_file.h), each a long option.
#ifndef SPELLCHECK_LIST_LIST_OPTIONS_H_
#define SPELLCHECK_LIST_LIST_OPTIONS_H_

#include <string_view>

// A name pattern of the command line (glob_match.h): a pattern without `/`
// is matched against a file's last name, one with `/` against its path and
// each end of it that follows a `/` (name_matches).
struct NameGlob {
  enum Kind {
    kInclude,     // --include=GLOB: under -r, only the files it matches
    kExclude,     // --exclude=GLOB: under -r, not the files it matches
    kExcludeDir,  // --exclude-dir=GLOB: under -r, not the folders it matches
    kMode,        // --mode=MODE:GLOB: the files it matches read in `mode`
  };
  Kind kind;
  std::string_view glob;
  std::string_view mode;  // kMode: the mode's name
};

// The names of the modes that --mode takes.
inline constexpr std::string_view kModeNames[] = {"text", "markdown", "tex",
                                                  "html", "roff",     "code"};

// The suggestions of --suggest without a count, and the most it takes.
inline constexpr int kDefaultSuggestions = 5;
inline constexpr int kMostSuggestions = 20;

struct ListOptions {
  bool words = false;    // -w, --words: only the words, one per line
  bool unique = false;   // -u, --unique: each distinct word once
  bool help = false;     // -h, --help
  bool version = false;  // --version
  // --strict: every word that spellcheck marks, none skipped as a number,
  // a part of an address or a foreign word.
  bool strict = false;
  bool recursive = false;  // -r, --recursive: the files below directories
  // --column-unit=byte: columns count bytes (a tab is one byte) instead of
  // the columns of the GNU standards (--column-unit=gnu, text_columns.h).
  bool byte_columns = false;
  // -s, --suggest[=N]: up to this many suggestions after each word listed
  // (kDefaultSuggestions without N); 0 for none.
  int suggest = 0;
  // -a: the ispell pipe protocol on standard input and output.
  bool pipe = false;
  // -l: the unknown words of the text, one a line, as --words lists them.
  bool list_words = false;
  // -v: how many times given; the protocol's version line is written.
  int version_line = 0;
  // -d DICT: `dict` names a dictionary file, or else an installed one.
  bool dict_by_name = false;
  // -p FILE: the personal list instead of ~/.spellcheck-words.
  const char* personal = nullptr;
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
  // The patterns of --include, --exclude, --exclude-dir and --mode=MODE:GLOB
  // in the order given, in an array of room for argc that the caller
  // supplies.
  const NameGlob* globs = nullptr;
  int glob_count = 0;
  // --mode=MODE: the mode of every file, or empty for the mode that its
  // name gives (mode_for_name).
  std::string_view mode;
  // --no-ignore: under -r, the files that git ignores are read too.
  bool no_ignore = false;
  // --no-config: neither .spellcheckrc nor any .spellcheck-words is read.
  bool no_config = false;
  // -i, --interactive: each file's unknown words fixed one by one on the
  // terminal, and the file written back.
  bool interactive = false;
  // --backup: under -i, a file written back keeps its old contents in
  // FILE.bak.
  bool backup = false;
};

// What is wrong with a command line.
struct OptionError {
  enum Kind {
    kNone,
    kInvalid,          // an unknown short option: `letter`
    kUnrecognized,     // an unknown long option: `text`, as given
    kNeedsArgument,    // `text`: the option, which lacks its argument
    kTakesNoArgument,  // `text`: the option, given "=..." that it refuses
    kBadCount,         // `text`: the count given to --suggest, not 1 to 20
    kBadColumnUnit,    // `text`: the unit given to --column-unit
    kBadMode,          // `text`: the argument of --mode, no known mode
    kEmptyGlob,        // `text`: the option, given an empty pattern
  };
  Kind kind = kNone;
  char letter = 0;
  std::string_view text;
};

// Reads argv[1..argc-1] into *options, the names into `files`, the name
// patterns into `globs`. Returns false with *error set on a usage error.
// REQUIRES: files and globs have room for argc entries each.
bool parse_list_options(int argc, char** argv, const char** files,
                        NameGlob* globs, ListOptions* options,
                        OptionError* error);

// Whether `glob` matches the file `path` as the patterns of the command
// line match: against its last name when the pattern has no `/`, else
// against the path or an end of it that follows a `/`.
bool name_matches(std::string_view glob, std::string_view path);

// The mode that the last --mode=MODE:GLOB matching `path` names, or empty
// when none does: what the reading by modes asks for a file's mode before
// it goes by the name's kind.
std::string_view mode_for_name(const ListOptions& options,
                               std::string_view path);

#endif  // SPELLCHECK_LIST_LIST_OPTIONS_H_
