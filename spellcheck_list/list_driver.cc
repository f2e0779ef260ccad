#include "list_driver.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "accepted_words.h"
#include "byte_buffer.h"
#include "byte_reader.h"
#include "checker_limits.h"
#include "fd_writer.h"
#include "file_walk.h"
#include "list_dictionary.h"
#include "list_report.h"
#include "list_scanner.h"
#include "list_unique.h"
#include "pipe_protocol.h"
#include "skipping_scanner.h"
#include "word_suggestions.h"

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
    "LINE counts from 1; COLUMN is the word's first byte in its line,\n"
    "counted in bytes from 1 (a tab is one byte). A word is a run of ASCII\n"
    "letters and digits, looked up as spellcheck looks it up, in any case.\n"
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
    "      --dict=FILE    use the dictionary FILE; its index FILEdx is\n"
    "                     written beside it when missing\n"
    "      --accept=FILE  accept the words of FILE too, one a line (# begins\n"
    "                     a comment line); may be repeated\n"
    "      --strict       list every occurrence that spellcheck marks:\n"
    "                     skip nothing, and leave ~/.spellcheck-words unread\n"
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
    "The dictionary is the FILE of --dict; without it ./dict, when there is\n"
    "one; else the file that $SPELLCHECK_DICT names; else the installed\n"
    "default, " SPELLTOOLS_DEFAULT_DICT
    ".\n"
    "The words of ~/.spellcheck-words are accepted too, when it exists.\n"
    "\n"
    "Exit status: 0 when no unknown word was found, 1 when some were, 2 on\n"
    "trouble (a file or the dictionary that cannot be opened, a write\n"
    "error, a bad option).\n";

constexpr char kVersion[] =
    "spellcheck-list (spelltools) " SPELLTOOLS_VERSION "\n";

// Receives the words of the text from the scanner, looks them up and
// writes the unknown ones.
class Lister {
 public:
  // A word that `lookup` lacks is known all the same when `accepted`
  // holds it. With `suggestions`, each word listed is followed by what it
  // may stand for (--suggest).
  Lister(const ListOptions& options, WordLookup& lookup,
         const AcceptedWords* accepted, FdWriter& out,
         WordSuggestions* suggestions)
      : options_(options),
        lookup_(lookup),
        accepted_(accepted),
        out_(out),
        suggestions_(options.suggest > 0 ? suggestions : nullptr) {}
  Lister(const Lister&) = delete;
  Lister& operator=(const Lister&) = delete;

  // The file whose words come next.
  void start_file(std::string_view name) { name_ = name; }
  bool found() const { return found_; }
  // Whether --unique missed a word for lack of memory, so that a word may
  // have been listed twice.
  bool memory_short() const { return memory_short_; }
  // Whether the words to suggest could not be loaded for lack of memory.
  bool suggestions_short() const {
    return suggestions_ != nullptr && suggestions_->memory_short();
  }
  bool strict() const { return options_.strict; }
  // A run of text without white space too long for the memory left was
  // judged in parts.
  void note_field_cut() { field_cut_ = true; }
  bool field_cut() const { return field_cut_; }

  // The scanner's sink. Each word is looked up when the next one has come,
  // so that what the next lookup reads is fetched meanwhile; the word is
  // copied, so that it outlasts the block it came in.
  void word(const char* data, std::size_t size, std::size_t readable,
            WordPlace place) {
    Pending& next = pending_[next_slot_];
    std::memcpy(next.bytes, data, std::min(readable, sizeof next.bytes));
    next.folded.emplace(std::string_view(next.bytes, size), sizeof next.bytes);
    next.place = place;
    lookup_.prefetch(*next.folded);
    if (has_pending_) settle(pending_[next_slot_ ^ 1]);
    has_pending_ = true;
    next_slot_ ^= 1;
  }
  // Looks up the word held back, if any.
  void flush() {
    if (has_pending_) settle(pending_[next_slot_ ^ 1]);
    has_pending_ = false;
  }
  void long_word_begin(WordPlace place) {
    flush();
    found_ = true;
    long_place_ = place;
    long_word_.clear();
    streaming_ = !options_.unique;
    if (streaming_) write_head(place);
  }
  void long_word_bytes(const char* data, std::size_t size) {
    if (streaming_) {
      out_.put(std::string_view(data, size));
      return;
    }
    if (!long_word_.append(data, size)) {
      // The word cannot be held to be compared: it is written as it comes,
      // whether or not it was listed before.
      memory_short_ = true;
      streaming_ = true;
      write_head(long_place_);
      out_.put(long_word_.view());
      out_.put(std::string_view(data, size));
    }
  }
  void long_word_end() {
    if (!streaming_) {
      const std::string_view word = long_word_.view();
      if (!record(word)) return;
      write_head(long_place_);
      out_.put(word);
    }
    out_.put('\n');
  }

 private:
  // A word waiting for its lookup, with room for all that the lookup may
  // read.
  struct Pending {
    char bytes[WordScanner::kCarryRoom] = {};
    std::optional<FoldedWord> folded;
    WordPlace place{};
  };

  void settle(const Pending& p) {
    if (lookup_.check_word(*p.folded) == 1) return;
    if (accepted_ != nullptr && accepted_->contains(p.folded->original)) {
      return;
    }
    found_ = true;
    const std::string_view word = p.folded->original;
    if (options_.unique && !record(word)) return;
    write_line(p.place, word);
  }

  // Writes the line of a word of at most kMaxWord bytes, in one piece
  // where it fits the output buffer.
  void write_line(WordPlace place, std::string_view word) {
    // The name, two numbers of at most 20 digits, ": ", the word, "\n".
    const std::size_t most = name_.size() + 2 * 21 + 1 + word.size() + 1;
    char* p = options_.words ? nullptr : out_.reserve(most);
    if (p == nullptr) {
      write_head(place);
      out_.put(word);
      write_suggestions(word);
      out_.put('\n');
      return;
    }
    std::memcpy(p, name_.data(), name_.size());
    p += name_.size();
    *p++ = ':';
    p = FdWriter::write_number(p, place.line);
    *p++ = ':';
    p = FdWriter::write_number(p, place.column);
    *p++ = ':';
    *p++ = ' ';
    std::memcpy(p, word.data(), word.size());
    p += word.size();
    if (suggestions_ != nullptr) {
      out_.commit(p);
      write_suggestions(word);
      out_.put('\n');
      return;
    }
    *p++ = '\n';
    out_.commit(p);
  }

  // Writes " -> S1, S2, ..." for `word`, or nothing when there are no
  // suggestions for it.
  void write_suggestions(std::string_view word) {
    if (suggestions_ == nullptr) return;
    const int n = suggestions_->suggest(word, options_.suggest, &suggested_);
    for (int i = 0; i < n; ++i) {
      out_.put(i == 0 ? " -> " : ", ");
      out_.put(suggested_[i]);
    }
  }

  // Whether a word not listed before: records it for --unique.
  bool record(std::string_view word) {
    switch (unique_.insert(word)) {
      case UniqueWords::kAdded:
        return true;
      case UniqueWords::kSeen:
        return false;
      case UniqueWords::kNoMemory:
        memory_short_ = true;
        return true;
    }
    return true;
  }

  void write_head(WordPlace place) {
    if (options_.words) return;
    out_.put(name_);
    out_.put(':');
    out_.put_number(place.line);
    out_.put(':');
    out_.put_number(place.column);
    out_.put(": ");
  }

  const ListOptions& options_;
  WordLookup& lookup_;
  const AcceptedWords* accepted_;
  Pending pending_[2];
  int next_slot_ = 0;
  bool has_pending_ = false;
  FdWriter& out_;
  WordSuggestions* suggestions_;
  SuggestionList suggested_;
  UniqueWords unique_;
  std::string_view name_;
  bool found_ = false;
  bool memory_short_ = false;
  bool field_cut_ = false;
  // The long word at hand: written as it comes (streaming_), or held whole
  // in long_word_ to be compared with those listed before.
  WordPlace long_place_{};
  bool streaming_ = false;
  ByteBuffer long_word_;
};

// Lists the words of the text that `read` delivers under `name`. Returns
// 0, or the errno of a read that failed (what was read before it is
// listed), or -1 when the dictionary could not be read through (what was
// listed before it stands).
template <typename Scanner>
int scan_source(ByteReader::ReadFunction read, void* context, Scanner& scanner,
                WordLookup& lookup, Lister& lister, FdWriter& out) {
  static unsigned char block[kIoBlockSize];
  int error = 0;
  for (;;) {
    const long n = read(context, block, sizeof block);
    if (n < 0) {
      error = errno;
      break;
    }
    if (n == 0) break;
    if (!lookup.guard([&] {
          scanner.scan(reinterpret_cast<const char*>(block),
                       static_cast<std::size_t>(n), lister);
        })) {
      return -1;
    }
    if (out.failed()) return 0;
  }
  if (!lookup.guard([&] {
        scanner.finish(lister);
        lister.flush();
      })) {
    return -1;
  }
  return error;
}

int list_source(ByteReader::ReadFunction read, void* context,
                std::string_view name, WordLookup& lookup, Lister& lister,
                FdWriter& out) {
  lister.start_file(name);
  if (lister.strict()) {
    WordScanner scanner;
    return scan_source(read, context, scanner, lookup, lister, out);
  }
  SkippingScanner scanner;
  const int error = scan_source(read, context, scanner, lookup, lister, out);
  if (scanner.memory_short()) lister.note_field_cut();
  return error;
}

// Tells of a text that could not be read through; what was listed of it
// before the failure stands, so the message comes after it.
void report_read_error(std::FILE* err, std::string_view name, int error,
                       FdWriter& out) {
  out.flush();
  report(err, name, error);
}

// Writes out the rest of the list and gives the exit status.
int finish(FdWriter& out, const Lister& lister, bool trouble, std::FILE* err) {
  if (!out.flush()) {
    std::fprintf(err, "spellcheck-list: write error: %s\n",
                 std::strerror(out.error()));
    return kListTrouble;
  }
  if (lister.memory_short()) {
    std::fputs(
        "spellcheck-list: memory exhausted: --unique may have listed a word "
        "more than once\n",
        err);
    trouble = true;
  }
  if (lister.suggestions_short()) {
    std::fputs(
        "spellcheck-list: memory exhausted: words listed without "
        "suggestions\n",
        err);
    trouble = true;
  }
  if (lister.field_cut()) {
    std::fputs(
        "spellcheck-list: memory exhausted: a run of text without white space "
        "was checked in parts\n",
        err);
    trouble = true;
  }
  if (trouble) return kListTrouble;
  return lister.found() ? kListSomeFound : kListNoneFound;
}

}  // namespace

namespace {

// A run over files, as the callbacks of a walk see it.
struct FileRun {
  WordLookup& lookup;
  Lister& lister;
  FdWriter& out;
  std::FILE* err;
  bool trouble;
  // The dictionary could not be read through: the run ends.
  bool dictionary_failed;
};

// Lists the open file `fd` under `shown`.
void list_open_file(FileRun& run, std::string_view shown, int fd) {
  const int error =
      list_source(read_fd, &fd, shown, run.lookup, run.lister, run.out);
  if (error < 0) {
    run.out.flush();
    run.lookup.tell_failure(run.err);
    run.dictionary_failed = true;
  } else if (error != 0) {
    report_read_error(run.err, shown, error, run.out);
    run.trouble = true;
  }
}

// Lists the text files below the directory `dir` (nullptr: the current
// one).
void list_directory(FileRun& run, const char* dir) {
  WalkVisitor visitor;
  visitor.context = &run;
  visitor.file = [](void* context, const char* path, int fd) {
    list_open_file(*static_cast<FileRun*>(context), path, fd);
  };
  visitor.trouble = [](void* context, const char* path, int error) {
    auto& r = *static_cast<FileRun*>(context);
    report_read_error(r.err, path, error, r.out);
    r.trouble = true;
  };
  visitor.stop = [](void* context) {
    const auto& r = *static_cast<FileRun*>(context);
    return r.out.failed() || r.dictionary_failed;
  };
  walk_directory(dir, visitor);
}

bool is_directory(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int list_unknown_words(const ListOptions& options, WordLookup& lookup,
                       int out_fd, std::FILE* err,
                       const AcceptedWords* accepted,
                       WordSuggestions* suggestions) {
  FdWriter out(out_fd);
  Lister lister(options, lookup, accepted, out, suggestions);
  FileRun run{lookup, lister, out, err, false, false};
  const char* const stdin_name = "-";
  const int count = options.file_count;
  // With -r and no file, the current directory, as grep -r reads it.
  if (count == 0 && options.recursive) {
    list_directory(run, nullptr);
    return finish(out, lister, run.trouble || run.dictionary_failed, err);
  }
  for (int i = 0; i == 0 || i < count; ++i) {
    const char* name = count == 0 ? stdin_name : options.files[i];
    const bool is_stdin = std::strcmp(name, "-") == 0;
    const std::string_view shown = is_stdin ? kStandardInputName : name;
    if (options.recursive && !is_stdin && is_directory(name)) {
      list_directory(run, name);
      if (out.failed() || run.dictionary_failed) break;
      continue;
    }
    int fd = is_stdin ? 0 : open_input_file(name);
    if (fd < 0) {
      report(err, shown, errno);
      run.trouble = true;
      continue;
    }
    list_open_file(run, shown, fd);
    if (!is_stdin) close(fd);
    if (run.dictionary_failed) break;
    if (out.failed()) break;
  }
  return finish(out, lister, run.trouble || run.dictionary_failed, err);
}

int list_text(const ListOptions& options, WordLookup& lookup,
              ByteReader::ReadFunction read, void* context,
              std::string_view name, int out_fd, std::FILE* err,
              const AcceptedWords* accepted, WordSuggestions* suggestions) {
  FdWriter out(out_fd);
  Lister lister(options, lookup, accepted, out, suggestions);
  const int error = list_source(read, context, name, lookup, lister, out);
  if (error < 0) {
    out.flush();
    lookup.tell_failure(err);
  } else if (error != 0) {
    report_read_error(err, name, error, out);
  }
  return finish(out, lister, error != 0, err);
}

namespace {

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

}  // namespace

namespace {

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

}  // namespace

namespace {

// Where the lines of a list of accepted words that are skipped are told.
struct ListMessages {
  std::FILE* err;
  const char* path;
};

void tell_skipped_line(void* context, std::uint64_t line, std::string_view text,
                       AcceptedWords::LineProblem problem) {
  const auto* where = static_cast<const ListMessages*>(context);
  std::fprintf(where->err, "spellcheck-list: %s:%llu: %s: ", where->path,
               static_cast<unsigned long long>(line),
               problem == AcceptedWords::LineProblem::kNotAWord
                   ? "not a word"
                   : "longer than any word looked up");
  std::fwrite(text.data(), 1,
              std::min(text.size(), AcceptedWords::kMaxShownLine), where->err);
  std::fputc('\n', where->err);
}

// Reads the list `path` into *accepted. A list that cannot be read is told
// and gives false; the personal list (`personal`) is read only where it is,
// and one that is there but cannot be read (another user's home) is told
// and left out.
bool load_accepted_list(const char* path, bool personal,
                        AcceptedWords* accepted, std::FILE* err) {
  ListMessages where{err, path};
  const int error = accepted->load(path, tell_skipped_line, &where);
  if (error == 0) return true;
  if (personal && (error == ENOENT || error == ENOTDIR)) return true;
  report(err, path, error);
  return personal && error != ENOMEM;
}

// The lists of --accept. Returns false when one could not be read.
bool load_accepted_words(const ListOptions& options, AcceptedWords* accepted,
                         std::FILE* err) {
  for (int i = 0; i < options.accept_count; ++i) {
    if (!load_accepted_list(options.accept_lists[i], false, accepted, err)) {
      return false;
    }
  }
  return true;
}

// The personal list: the file of -p, else ~/.spellcheck-words (none under
// --strict, or without a home). Returns it malloc'ed, or nullptr; sets
// *no_memory when it could not be had.
char* personal_list_path(const ListOptions& options, bool* no_memory) {
  *no_memory = false;
  const char* home = std::getenv("HOME");
  const bool in_home = options.personal == nullptr;
  if (in_home && (options.strict || home == nullptr || *home == '\0')) {
    return nullptr;
  }
  static constexpr char kPersonal[] = ".spellcheck-words";
  const char* dir = in_home ? home : "";
  const char* name = in_home ? kPersonal : options.personal;
  const std::size_t dir_length = std::strlen(dir);
  const bool slash = dir_length == 0 || dir[dir_length - 1] == '/';
  const std::size_t name_length = std::strlen(name);
  char* path = static_cast<char*>(std::malloc(dir_length + name_length + 2));
  if (path == nullptr) {
    *no_memory = true;
    return nullptr;
  }
  std::memcpy(path, dir, dir_length);
  if (!slash) path[dir_length] = '/';
  std::memcpy(path + dir_length + (slash ? 0 : 1), name, name_length + 1);
  return path;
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
  } else if (dictionary.open(dict_path, err) &&
             load_accepted_words(options, &accepted, err) &&
             (personal_path == nullptr ||
              load_accepted_list(personal_path, true, personal_words, err))) {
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
      // As ispell -l: flyspell takes any other status than 0 for a failure.
      if (options.list_words && status == kListSomeFound) {
        status = kListNoneFound;
      }
    }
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
