#include "spellcheck_list/list_driver.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "base/fd_writer.h"
#include "spellcheck_list/accepted_lists.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/config_file.h"
#include "spellcheck_list/file_mode.h"
#include "spellcheck_list/folder_words.h"
#include "spellcheck_list/interactive.h"
#include "spellcheck_list/list_dictionary.h"
#include "spellcheck_list/list_files.h"
#include "spellcheck_list/list_fix_checker.h"
#include "spellcheck_list/list_options.h"
#include "spellcheck_list/list_report.h"
#include "spellcheck_list/list_status.h"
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
    "address, a word that touches a letter outside ASCII (read as\n"
    "UTF-8; other UTF-8 punctuation and spaces separate words), and, in\n"
    "names and outside text, a run of letters that looks random (a hash,\n"
    "a key).\n"
    "\n"
    "Each file is read in a mode, from its name (extension, or Makefile,\n"
    "Dockerfile, CMakeLists.txt, ...) or else its #! line; standard input\n"
    "and anything else is text. markdown, tex, html (xml, svg) and roff skip\n"
    "markup, commands, math, code and attributes but alt, title,\n"
    "placeholder and aria-label; code checks comments, strings and names.\n"
    "A name is cut into its words (getElementById, in code also HTTPServer\n"
    "and snake_case), each listed at its own column; parts of three letters\n"
    "or fewer are not listed, nor a part that is known words run together\n"
    "(getmalloc). In names, and in every mode but text, the words of code\n"
    "(code.words beside the dictionary) are known, and outside text no word\n"
    "of three letters or fewer is listed. In code, a part of a name that\n"
    "the file uses twice is its word, unless one edit from a known word.\n"
    "In the checked text, spellcheck:ignore WORD... accepts words in the\n"
    "whole file (in standard input, from there on),\n"
    "spellcheck:disable ... spellcheck:enable skips the lines between, and\n"
    "spellcheck:disable-next-line the next line.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -w, --words        write only the words, one per line\n"
    "  -u, --unique       write each distinct word once, at its first\n"
    "                     occurrence (Teh and teh are one word)\n"
    "  -r, --recursive    read the files below each directory FILE, as\n"
    "                     grep -r: no binary files, no symbolic links below\n"
    "                     FILE; nor version-control folders (.git, ...),\n"
    "                     what git ignores in a work tree (.gitignore,\n"
    "                     info/exclude, the global excludes file), files\n"
    "                     generated or locked (package-lock.json, yarn.lock,\n"
    "                     Cargo.lock, go.sum, *.min.js, *.map, ...)\n"
    "      --exclude=GLOB      under -r, skip the files that GLOB matches\n"
    "      --include=GLOB      under -r, read only the files GLOB matches\n"
    "      --exclude-dir=GLOB  under -r, skip the folders GLOB matches\n"
    "                     (GLOB without a / matches the last name)\n"
    "      --no-ignore    under -r, read what git ignores too\n"
    "  -j, --jobs=N       read N files at once (1 to 256; by default as many\n"
    "                     as the cores the program may use); the list is\n"
    "                     the same, in the same order; one at a time with\n"
    "                     -u, -s or a single file\n"
    "      --no-config    read neither .spellcheckrc nor the folders'\n"
    "                     .spellcheck-words\n"
    "      --mode=MODE    read every file in MODE: text, markdown, tex,\n"
    "                     html (for XML and SVG too), roff or code\n"
    "      --mode=MODE:GLOB  read the files that GLOB matches in MODE; the\n"
    "                     last that matches wins, and --mode=MODE over all\n"
    "      --dict=FILE    use the dictionary FILE (its index FILEdx is read\n"
    "                     when it matches; else an index is kept in\n"
    "                     ~/.cache/spelltools, or $XDG_CACHE_HOME's)\n"
    "      --accept=FILE  accept the words of FILE too, one a line (# begins\n"
    "                     a comment line); may be repeated\n"
    "      --strict       list every occurrence that spellcheck marks: no\n"
    "                     modes, skip nothing, and leave ~/.spellcheck-words,\n"
    "                     .spellcheckrc and folders' lists unread\n"
    "      --column-unit=byte  count COLUMN in bytes (a tab is one byte)\n"
    "  -s, --suggest[=N]  follow each word listed by ' -> ' and up to N words\n"
    "                     it may stand for (N from 1 to 20, 5 without it)\n"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "Fixing files on the terminal:\n"
    "  -i, --interactive  show each unknown word of each FILE in its lines,\n"
    "                     with numbered suggestions, and write the file\n"
    "                     back when it is done; keys: 1-9 replace by that\n"
    "                     suggestion, r by typed text, R every occurrence;\n"
    "                     a accept for the run, i add to the personal list,\n"
    "                     p to the project's .spellcheck-words; s or space\n"
    "                     skip, b back one; q write the file now and go to\n"
    "                     the next, x leave it unchanged\n"
    "      --backup       with -i, keep a file written back as FILE.bak\n"
    "\n"
    "For editors, as ispell (Emacs: set ispell-program-name to\n"
    "spellcheck-list):\n"
    "  -a                 answer standard input line by line in ispell's\n"
    "                     pipe protocol, with suggestions (the lines read as\n"
    "                     text, or in the MODE of a --mode=MODE)\n"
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
    "The words of ~/.spellcheck-words are accepted too, when it exists, and\n"
    "in each file those of .spellcheck-words in its folder and the folders\n"
    "above it, up to the top of its git work tree. .spellcheckrc at that top\n"
    "(or in the current folder outside one) holds long options, one a line,\n"
    "read before the command line's. A file named is always read.\n"
    "\n"
    "Exit status: 0 when no unknown word was found, 1 when some were, 2 on\n"
    "trouble (a file or the dictionary that cannot be opened, a write\n"
    "error, a bad option; with -i, no terminal, or a file changed on disk\n"
    "meanwhile, which is then not written). With -i, 0 and 1 say whether\n"
    "unknown words are left in the files walked.\n";

constexpr char kVersion[] =
    "spellcheck-list (spelltools) " SPELLTOOLS_VERSION "\n";

// Begins a message about line `line` of the file of settings `config`,
// or about the command line when `config` is nullptr.
void tell_where(std::FILE* err, const ConfigFile* config, int line) {
  std::fputs("spellcheck-list: ", err);
  if (config != nullptr) {
    std::fprintf(err, "%s:%llu: ", config->path(),
                 static_cast<unsigned long long>(config->line(line)));
  }
}

// Tells what is wrong with an option of the command line, or of line
// `line` of `config`.
void tell_option_error(std::FILE* err, const ConfigFile* config, int line,
                       const OptionError& error) {
  const auto text_size = static_cast<int>(error.text.size());
  tell_where(err, config, line);
  switch (error.kind) {
    case OptionError::kInvalid:
      std::fprintf(err, "invalid option -- '%c'\n", error.letter);
      break;
    case OptionError::kUnrecognized:
      std::fprintf(err, "unrecognized option '%.*s'\n", text_size,
                   error.text.data());
      break;
    case OptionError::kNeedsArgument:
      std::fprintf(err, "option '%.*s' requires an argument\n", text_size,
                   error.text.data());
      break;
    case OptionError::kTakesNoArgument:
      std::fprintf(err, "option '%.*s' doesn't allow an argument\n", text_size,
                   error.text.data());
      break;
    case OptionError::kBadCount:
      std::fprintf(err, "--suggest takes a count from 1 to %d, not '%.*s'\n",
                   kMostSuggestions, text_size, error.text.data());
      break;
    case OptionError::kBadJobs:
      std::fprintf(err, "--jobs takes a count from 1 to %d, not '%.*s'\n",
                   kMostJobs, text_size, error.text.data());
      break;
    case OptionError::kBadColumnUnit:
      std::fprintf(err,
                   "--column-unit takes gnu or byte, not "
                   "'%.*s'\n",
                   text_size, error.text.data());
      break;
    case OptionError::kBadMode:
      std::fprintf(err,
                   "--mode takes text, markdown, tex, html, roff or code, "
                   "alone or as MODE:GLOB, not '%.*s'\n",
                   text_size, error.text.data());
      break;
    case OptionError::kEmptyGlob:
      std::fprintf(err, "option '%.*s' requires a pattern\n", text_size,
                   error.text.data());
      break;
    case OptionError::kNone:
      std::fputc('\n', err);
      break;
  }
}

void usage_error(std::FILE* err, const OptionError& error) {
  tell_option_error(err, nullptr, 0, error);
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

// The run of -i: the files walked on the terminal of standard input and
// `out_fd`.
int fix_interactively(const ListOptions& options, ListDictionary& dictionary,
                      const AcceptedWords& accepted,
                      const AcceptedWords& code_words, AcceptedWords& personal,
                      const char* personal_path, const char* dict_path,
                      int out_fd, std::FILE* err) {
  // The lists of the files' folders are read before the screen is taken,
  // so that what is told of them stays on the terminal.
  FolderWords folders(err);
  FolderWords* folder_words =
      options.strict || options.no_config ? nullptr : &folders;
  if (folder_words != nullptr) {
    for (int i = 0; i < options.file_count; ++i) {
      folder_words->for_file(options.files[i]);
    }
  }
  const ListFixChecker::Run run{
      &options,     &dictionary,
      &accepted,    options.strict ? nullptr : &code_words,
      &personal,    personal_path,
      folder_words, &dictionary.words(),
      dict_path,    options.strict,
      err};
  ListFixChecker checker(run);
  FixOptions fix;
  fix.backup = options.backup;
  if (options.suggest > 0) fix.suggestions = std::min(options.suggest, 9);
  std::fflush(err);
  const int status = fix_files(options.files, options.file_count, fix, checker,
                               0, out_fd, fileno(err));
  if (checker.trouble_message()[0] != '\0') {
    std::fprintf(err, "spellcheck-list: %s\n", checker.trouble_message());
  }
  if (checker.trouble() || folders.trouble()) return kListTrouble;
  return status;
}

int core_count();

// The threads that list the files of `options` at once: those of --jobs,
// by default one a core that the process may run on; one where the list
// depends on what came before in it (--unique, the suggestions kept) or
// there is one file.
int job_count(const ListOptions& options) {
  if (options.unique || options.suggest > 0) return 1;
  if (!options.recursive && options.file_count < 2) return 1;
  int count = options.jobs > 0 ? options.jobs : core_count();
  // A thread holds about five descriptors (its dictionary, the files of
  // its jobs and their lists): the threads take at most a third of what
  // the process may open, so that the walk has the rest as with one.
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 &&
      files.rlim_cur != RLIM_INFINITY) {
    count = static_cast<int>(
        std::min<rlim_t>(static_cast<rlim_t>(count), files.rlim_cur / 16));
  }
  return std::max(count, 1);
}

// The cores that the process may run on.
int core_count() {
  int cores = 0;
  cpu_set_t set;
  // Counted one by one: CPU_COUNT would call on libgcc's popcount.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) cores += CPU_ISSET(cpu, &set);
  }
  if (cores <= 0) cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  return std::clamp(cores, 1, kMostJobs);
}

// The dictionaries of the threads of a run: `dictionary` for the first,
// the same file opened again for each other, so that every thread has
// the lookup's caches to itself (the file's pages are shared).
class JobDictionaries {
 public:
  // `case_rules` as ListDictionary::open takes them.
  JobDictionaries(int count, ListDictionary& dictionary, const char* dict_path,
                  bool case_rules)
      : lookups_(static_cast<WordLookup**>(std::malloc(
            sizeof(WordLookup*) * static_cast<std::size_t>(count)))) {
    if (lookups_ == nullptr) return;
    lookups_[0] = &dictionary;
    count_ = 1;
    if (count <= 1) return;
    // What the dictionary has to tell was told when it was first opened.
    std::FILE* quiet = std::fopen("/dev/null", "w");
    if (quiet == nullptr) return;
    for (; count_ < count; ++count_) {
      void* room = std::malloc(sizeof(ListDictionary));
      if (room == nullptr) break;
      auto* opened = ::new (room) ListDictionary();
      if (!opened->open(dict_path, case_rules, quiet)) {
        opened->~ListDictionary();
        std::free(room);
        break;
      }
      lookups_[count_] = opened;
    }
    std::fclose(quiet);
  }
  ~JobDictionaries() {
    for (int i = 1; i < count_; ++i) {
      auto* opened = static_cast<ListDictionary*>(lookups_[i]);
      opened->~ListDictionary();
      std::free(opened);
    }
    std::free(lookups_);
  }
  JobDictionaries(const JobDictionaries&) = delete;
  JobDictionaries& operator=(const JobDictionaries&) = delete;

  JobLookups lookups() const { return {lookups_, count_}; }

 private:
  WordLookup** lookups_;
  int count_ = 0;
};

// The run once the options are read: the list, or the pipe protocol.
int run_with_options(ListOptions& options, int out_fd, std::FILE* err) {
  if (options.pipe && options.file_count > 0) {
    std::fputs(
        "spellcheck-list: -a reads standard input only\n"
        "Try 'spellcheck-list --help' for more information.\n",
        err);
    return kListTrouble;
  }
  if (options.interactive) {
    const char* wrong = nullptr;
    if (options.pipe) {
      wrong = "-i and -a cannot be given together";
    } else if (options.recursive) {
      wrong = "-i takes files, not -r";
    } else if (options.file_count == 0) {
      wrong = "-i needs a FILE to fix";
    }
    for (int i = 0; wrong == nullptr && i < options.file_count; ++i) {
      if (std::strcmp(options.files[i], "-") == 0) {
        wrong = "-i fixes files, not standard input";
      }
    }
    if (wrong != nullptr) {
      std::fprintf(err,
                   "spellcheck-list: %s\n"
                   "Try 'spellcheck-list --help' for more information.\n",
                   wrong);
      return kListTrouble;
    }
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
  AcceptedWords code_words;
  // The personal list, kept apart in the protocol, which saves it.
  AcceptedWords personal;
  AcceptedWords* personal_words =
      options.pipe || options.interactive ? &personal : &accepted;
  if (dict_path == nullptr || no_memory) {
    std::fputs("spellcheck-list: memory exhausted\n", err);
  } else if (dictionary.open(dict_path, !options.strict, err)) {
    // An editor reads standard error as the speller's answers: in the
    // pipe protocol, what the dictionary tells waits for the session's end.
    if (!options.pipe) dictionary.tell_notes(err);
    if (load_accepted_words(options, &accepted, err) &&
        (personal_path == nullptr ||
         load_accepted_list(personal_path, true, options.pipe, personal_words,
                            err)) &&
        (options.strict || load_code_words(dict_path, &code_words, err))) {
      if (options.interactive) {
        status =
            fix_interactively(options, dictionary, accepted, code_words,
                              personal, personal_path, dict_path, out_fd, err);
      } else if (options.pipe) {
        PipeSession session{&dictionary,   &accepted,           &personal,
                            personal_path, &dictionary.words(), dict_path,
                            options.strict};
        // The protocol reads its lines in a mode only when --mode=MODE
        // names one (a glob names no standard input).
        session.use_mode = !options.strict && !options.mode.empty() &&
                           parse_mode_name(options.mode, &session.mode.mode);
        status = run_pipe_protocol(session, 0, out_fd, err);
      } else {
        WordSuggestions suggestions(dictionary.words(), dict_path,
                                    &personal_words, 1);
        const int jobs = job_count(options);
        JobDictionaries job_dictionaries(jobs, dictionary, dict_path,
                                         !options.strict);
        status = list_unknown_words(options, dictionary, out_fd, err, &accepted,
                                    &suggestions, &code_words,
                                    job_dictionaries.lookups());
        // As ispell -l: flyspell takes any other status than 0 for a
        // failure.
        if (options.list_words && status == kListSomeFound) {
          status = kListNoneFound;
        }
      }
    }
    if (options.pipe) dictionary.tell_notes(err);
    if (tell_code_words_trouble(code_words, err)) status = kListTrouble;
  }
  std::free(personal_path);
  std::free(owned_dict);
  return status;
}

// Room for the names and patterns of a command line of `argc` arguments,
// as parse_list_options takes them.
class OptionRoom {
 public:
  explicit OptionRoom(int argc)
      : files_(static_cast<const char**>(
            std::malloc(sizeof(const char*) * static_cast<std::size_t>(argc)))),
        globs_(static_cast<NameGlob*>(
            std::malloc(sizeof(NameGlob) * static_cast<std::size_t>(argc)))) {}
  ~OptionRoom() {
    std::free(files_);
    std::free(globs_);
  }
  OptionRoom(const OptionRoom&) = delete;
  OptionRoom& operator=(const OptionRoom&) = delete;
  bool ok() const { return files_ != nullptr && globs_ != nullptr; }
  bool parse(int argc, char** argv, ListOptions* options, OptionError* error) {
    return parse_list_options(argc, argv, files_, globs_, options, error);
  }

 private:
  const char** files_;
  NameGlob* globs_;
};

// Checks each option of `config` on its own; false, with the first bad
// one told with its file and line, when one is no setting.
bool check_config(const ConfigFile& config, char* program, std::FILE* err) {
  OptionRoom room(2);
  if (!room.ok()) {
    std::fputs("spellcheck-list: memory exhausted\n", err);
    return false;
  }
  for (int i = 0; i < config.option_count(); ++i) {
    char* option = config.option(i);
    const std::string_view text = option;
    if (text.substr(0, 2) != "--" || text == "--") {
      tell_where(err, &config, i);
      std::fprintf(err, "not a long option: %s\n", option);
      return false;
    }
    char* argv[] = {program, option, nullptr};
    ListOptions options;
    OptionError error;
    if (!room.parse(2, argv, &options, &error)) {
      tell_option_error(err, &config, i, error);
      return false;
    }
    // --interactive would make every run, an editor's too, wait on a
    // terminal.
    if (options.help || options.version || options.no_config ||
        options.interactive) {
      tell_where(err, &config, i);
      std::fprintf(err, "not a setting: %s\n", option);
      return false;
    }
  }
  return true;
}

// The run over the command line with the options of `config` in front.
int run_with_config(int argc, char** argv, const ConfigFile& config, int out_fd,
                    std::FILE* err) {
  const int count = config.option_count();
  const int all = argc + count;
  auto* args = static_cast<char**>(
      std::malloc(sizeof(char*) * (static_cast<std::size_t>(all) + 1)));
  OptionRoom room(all);
  int status = kListTrouble;
  if (args == nullptr || !room.ok()) {
    std::fputs("spellcheck-list: memory exhausted\n", err);
  } else {
    args[0] = argv[0];
    for (int i = 0; i < count; ++i) args[1 + i] = config.option(i);
    for (int i = 1; i < argc; ++i) args[count + i] = argv[i];
    args[all] = nullptr;
    ListOptions options;
    OptionError error;
    if (!room.parse(all, args, &options, &error)) {
      usage_error(err, error);  // each option was checked: from argv
    } else {
      status = run_with_options(options, out_fd, err);
    }
  }
  std::free(args);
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
  OptionRoom room(argc);
  if (!room.ok()) {
    std::fputs("spellcheck-list: memory exhausted\n", err);
    return kListTrouble;
  }
  ListOptions options;
  OptionError error;
  if (!room.parse(argc, argv, &options, &error)) {
    usage_error(err, error);
    return kListTrouble;
  }
  if (options.help) return write_text(kHelp, out_fd, err);
  if (options.version) return write_text(kVersion, out_fd, err);
  if (options.version_line > 0) {
    return write_text(pipe_version_line(), out_fd, err);
  }
  // The project's settings, unless the command line turns them off or
  // asks for spellcheck's answers exactly.
  if (options.no_config || options.strict || argc < 1) {
    return run_with_options(options, out_fd, err);
  }
  ConfigFile config;
  if (const int read_error = config.read(); read_error != 0) {
    report(err, config.path(), read_error);
    return kListTrouble;
  }
  if (config.option_count() == 0) return run_with_options(options, out_fd, err);
  char program[] = "spellcheck-list";
  if (!check_config(config, program, err)) return kListTrouble;
  return run_with_config(argc, argv, config, out_fd, err);
}
