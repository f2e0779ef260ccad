#include "list_driver.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "byte_buffer.h"
#include "byte_reader.h"
#include "checker_limits.h"
#include "fd_writer.h"
#include "list_dictionary.h"
#include "list_report.h"
#include "list_scanner.h"
#include "list_unique.h"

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
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -w, --words      write only the words, one per line\n"
    "  -u, --unique     write each distinct word once, at its first\n"
    "                   occurrence (Teh and teh are one word)\n"
    "      --dict=FILE  use the dictionary FILE instead of dict; its index\n"
    "                   FILEdx is written beside it when missing\n"
    "  -h, --help       display this help and exit\n"
    "      --version    output version information and exit\n"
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
  Lister(const ListOptions& options, WordLookup& lookup, FdWriter& out)
      : options_(options), lookup_(lookup), out_(out) {}
  Lister(const Lister&) = delete;
  Lister& operator=(const Lister&) = delete;

  // The file whose words come next.
  void start_file(std::string_view name) { name_ = name; }
  bool found() const { return found_; }
  // Whether --unique missed a word for lack of memory, so that a word may
  // have been listed twice.
  bool memory_short() const { return memory_short_; }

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
    *p++ = '\n';
    out_.commit(p);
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
  Pending pending_[2];
  int next_slot_ = 0;
  bool has_pending_ = false;
  FdWriter& out_;
  UniqueWords unique_;
  std::string_view name_;
  bool found_ = false;
  bool memory_short_ = false;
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
int list_source(ByteReader::ReadFunction read, void* context,
                std::string_view name, WordLookup& lookup, Lister& lister,
                FdWriter& out) {
  static unsigned char block[kIoBlockSize];
  lister.start_file(name);
  WordScanner scanner;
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
  if (trouble) return kListTrouble;
  return lister.found() ? kListSomeFound : kListNoneFound;
}

}  // namespace

int list_unknown_words(const ListOptions& options, WordLookup& lookup,
                       int out_fd, std::FILE* err) {
  FdWriter out(out_fd);
  Lister lister(options, lookup, out);
  bool trouble = false;
  const char* const stdin_name = "-";
  const int count = options.file_count;
  for (int i = 0; i == 0 || i < count; ++i) {
    const char* name = count == 0 ? stdin_name : options.files[i];
    const bool is_stdin = std::strcmp(name, "-") == 0;
    const std::string_view shown = is_stdin ? kStandardInputName : name;
    int fd = is_stdin ? 0 : open_input_file(name);
    if (fd < 0) {
      report(err, shown, errno);
      trouble = true;
      continue;
    }
    const int error = list_source(read_fd, &fd, shown, lookup, lister, out);
    if (!is_stdin) close(fd);
    if (error < 0) {
      out.flush();
      lookup.tell_failure(err);
      finish(out, lister, true, err);
      return kListTrouble;
    }
    if (error != 0) {
      report_read_error(err, shown, error, out);
      trouble = true;
    }
    if (out.failed()) break;
  }
  return finish(out, lister, trouble, err);
}

int list_text(const ListOptions& options, WordLookup& lookup,
              ByteReader::ReadFunction read, void* context,
              std::string_view name, int out_fd, std::FILE* err) {
  FdWriter out(out_fd);
  Lister lister(options, lookup, out);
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
  } else {
    ListDictionary dictionary;
    if (!dictionary.open(options.dict, err)) {
      status = kListTrouble;
    } else {
      status = list_unknown_words(options, dictionary, out_fd, err);
    }
  }
  std::free(files);
  return status;
}
