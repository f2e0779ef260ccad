#include "spellcheck_list/list_driver.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/fd_writer.h"
#include "spellcheck_list/accepted_lists.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/list_dictionary.h"
#include "spellcheck_list/list_files.h"
#include "spellcheck_list/list_options.h"
#include "spellcheck_list/pipe_protocol.h"
#include "spellcheck_list/word_suggestions.h"

#ifndef SPELLTOOLS_VERSION
#define SPELLTOOLS_VERSION "unknown"
#endif

namespace {

constexpr char kHelp[] =
    "Usage: spellcheck-list [OPTION]... [FILE]...\n"
    "List the words of the FILEs that the dictionary lacks, one line for\n"
    "every occurrence, in text order:\n"
    "\n"
    "  FILE:LINE:COLUMN: WORD\n"
    "\n"
    "LINE counts from 1; COLUMN is the column of the word's first byte in\n"
    "its line, from 1, as the GNU standards count it and editors land on it\n"
    "(a tab advances to the next multiple of 8 plus 1, a UTF-8 character is\n"
    "one column, two when East Asian wide). A word is a run of ASCII\n"
    "letters and digits, looked up as spellcheck looks it up; by default\n"
    "case counts: a word written in lower case in the dictionary or a list\n"
    "is accepted in lower case, with a first capital and in capitals, one\n"
    "written with capitals (Oder, NATO) as written and in capitals.\n"
    "Not listed but with --strict: a word that holds a digit, the parts of\n"
    "a URL (from scheme:// or www. to the next blank) or of an e-mail\n"
    "address, and a word that touches a letter outside ASCII (read as\n"
    "UTF-8; other UTF-8 punctuation and spaces separate words).\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -w, --words        write only the words, one per line\n"
    "  -u, --unique       write each distinct word once, at its first\n"
    "                     occurrence (Teh and teh are one word)\n"
    "  -r, --recursive    read the files below each directory FILE, as\n"
    "                     grep -r: no names beginning with a dot, no\n"
    "                     binary files, no symbolic links below FILE\n"
    "      --dict=FILE    use the dictionary FILE (its index FILEdx is read\n"
    "                     when it matches; else an index is kept in\n"
    "                     ~/.cache/spelltools, or $XDG_CACHE_HOME's)\n"
    "      --accept=FILE  accept the words of FILE too, one a line (# begins\n"
    "                     a comment line); may be repeated\n"
    "      --strict       list every occurrence that spellcheck marks:\n"
    "                     skip nothing, and leave ~/.spellcheck-words unread\n"
    "      --column-unit=byte  count COLUMN in bytes (a tab is one byte)\n"
    "  -s, --suggest[=N]  follow each word listed by ' -> ' and up to N words\n"
    "                     it may stand for (N from 1 to 20, 5 without it)\n"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "For editors, as ispell (Emacs: set ispell-program-name to\n"
    "spellcheck-list):\n"
    "  -a                 answer standard input line by line in ispell's\n"
    "                     pipe protocol, with suggestions\n"
    "  -l                 list the unknown words one a line, as -w; status 0\n"
    "  -v                 write the version line that editors read\n"
    "  -d DICT            the dictionary file DICT, or the installed one of\n"
    "                     that name\n"
    "  -p FILE            the personal list FILE instead of\n"
    "                     ~/.spellcheck-words, saved by -a\n"
    "  -m, -B, -C, -S     taken, and change nothing\n"
    "\n"
    "The dictionary is the FILE of --dict; without it ./dict, when it is a\n"
    "regular file; else the file that $SPELLCHECK_DICT names; else the\n"
    "installed default, " SPELLTOOLS_DEFAULT_DICT
    ".\n"
    "The words of ~/.spellcheck-words are accepted too, when it exists.\n"
    "\n"
    "Exit status: 0 when no unknown word was found, 1 when some were, 2 on\n"
    "trouble (a file or the dictionary that cannot be opened, a write\n"
    "error, a bad option).\n";

constexpr char kVersion[] =
    "spellcheck-list (spelltools) " SPELLTOOLS_VERSION "\n";

void usage_error(std::FILE* err, const OptionError& error) {
  const auto text_size = static_cast<int>(error.text.size());
  switch (error.kind) {
    case OptionError::kInvalid:
      std::fprintf(err, "spellcheck-list: invalid option -- '%c'\n",
                   error.letter);
      break;
    case OptionError::kUnrecognized:
      std::fprintf(err, "spellcheck-list: unrecognized option '%.*s'\n",
                   text_size, error.text.data());
      break;
    case OptionError::kNeedsArgument:
      std::fprintf(err, "spellcheck-list: option '%.*s' requires an argument\n",
                   text_size, error.text.data());
      break;
    case OptionError::kTakesNoArgument:
      std::fprintf(err,
                   "spellcheck-list: option '%.*s' doesn't allow an "
                   "argument\n",
                   text_size, error.text.data());
      break;
    case OptionError::kBadCount:
      std::fprintf(err,
                   "spellcheck-list: --suggest takes a count from 1 to %d, "
                   "not '%.*s'\n",
                   kMostSuggestions, text_size, error.text.data());
      break;
    case OptionError::kBadColumnUnit:
      std::fprintf(err,
                   "spellcheck-list: --column-unit takes gnu or byte, not "
                   "'%.*s'\n",
                   text_size, error.text.data());
      break;
    case OptionError::kNone:
      break;
  }
  std::fputs("Try 'spellcheck-list --help' for more information.\n", err);
}

// Writes `text` alone (the help or the version) and returns the status.
int write_text(std::string_view text, int out_fd, std::FILE* err) {
  FdWriter out(out_fd);
  out.put(text);
  if (!out.flush()) {
    std::fprintf(err, "spellcheck-list: write error: %s\n",
                 std::strerror(out.error()));
    return kListTrouble;
  }
  return kListNoneFound;
}

// Where the program was started with standard input, output or error
// closed, the descriptor is taken by /dev/null, opened the wrong way round
// (input for writing, output for reading): reads and writes on it then fail
// and are told as for any file, and no file that the program opens can
// take the place of one of them and receive the list.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) close(held);
  }
}

// The dictionary of the run: that of -d NAME, of --dict, or the one found
// (find_dictionary). Sets *owned to what the caller frees.
const char* run_dictionary(const ListOptions& options, char** owned) {
  *owned = nullptr;
  if (options.dict_by_name) return named_dictionary(options.dict, owned);
  return find_dictionary(options.dict);
}

// The run once the options are read: the list, or the pipe protocol.
int run_with_options(ListOptions& options, int out_fd, std::FILE* err) {
  if (options.pipe && options.file_count > 0) {
    std::fputs(
        "spellcheck-list: -a reads standard input only\n"
        "Try 'spellcheck-list --help' for more information.\n",
        err);
    return kListTrouble;
  }
  // -l lists as --words does.
  if (options.list_words) options.words = true;
  char* owned_dict;
  const char* dict_path = run_dictionary(options, &owned_dict);
  bool no_memory;
  char* personal_path = personal_list_path(options, &no_memory);
  int status = kListTrouble;
  ListDictionary dictionary;
  AcceptedWords accepted;
  // The personal list, kept apart in the protocol, which saves it.
  AcceptedWords personal;
  AcceptedWords* personal_words = options.pipe ? &personal : &accepted;
  if (dict_path == nullptr || no_memory) {
    std::fputs("spellcheck-list: memory exhausted\n", err);
  } else if (dictionary.open(dict_path, !options.strict, err)) {
    // An editor reads standard error as the speller's answers: in the
    // pipe protocol, what the dictionary tells waits for the session's end.
    if (!options.pipe) dictionary.tell_notes(err);
    if (load_accepted_words(options, &accepted, err) &&
        (personal_path == nullptr ||
         load_accepted_list(personal_path, true, options.pipe, personal_words,
                            err))) {
      if (options.pipe) {
        const PipeSession session{&dictionary,   &accepted,           &personal,
                                  personal_path, &dictionary.words(), dict_path,
                                  options.strict};
        status = run_pipe_protocol(session, 0, out_fd, err);
      } else {
        WordSuggestions suggestions(dictionary.words(), dict_path,
                                    &personal_words, 1);
        status = list_unknown_words(options, dictionary, out_fd, err, &accepted,
                                    &suggestions);
        // As ispell -l: flyspell takes any other status than 0 for a
        // failure.
        if (options.list_words && status == kListSomeFound) {
          status = kListNoneFound;
        }
      }
    }
    if (options.pipe) dictionary.tell_notes(err);
  }
  std::free(personal_path);
  std::free(owned_dict);
  return status;
}

}  // namespace

int run_spellcheck_list(int argc, char** argv, int out_fd, std::FILE* err) {
  hold_standard_descriptors();
  // A write past a file size limit (the index, the list) then fails with
  // EFBIG and is told like any failed write, instead of ending the process
  // with a half-written temporary file behind it. SIGPIPE keeps its
  // default: a reader that has gone away ends the listing.
  std::signal(SIGXFSZ, SIG_IGN);
  // Room for every argument as a file name.
  auto* files = static_cast<const char**>(
      std::malloc(sizeof(const char*) * static_cast<std::size_t>(argc)));
  if (files == nullptr) {
    std::fputs("spellcheck-list: memory exhausted\n", err);
    return kListTrouble;
  }
  ListOptions options;
  OptionError error;
  int status;
  if (!parse_list_options(argc, argv, files, &options, &error)) {
    usage_error(err, error);
    status = kListTrouble;
  } else if (options.help) {
    status = write_text(kHelp, out_fd, err);
  } else if (options.version) {
    status = write_text(kVersion, out_fd, err);
  } else if (options.version_line > 0) {
    status = write_text(pipe_version_line(), out_fd, err);
  } else {
    status = run_with_options(options, out_fd, err);
  }
  std::free(files);
  return status;
}
