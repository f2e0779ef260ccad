#include "dictsort_driver.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <string_view>

#include "checker_words.h"
#include "word_list.h"

#ifndef SPELLTOOLS_VERSION
#define SPELLTOOLS_VERSION "unknown"
#endif

namespace {

constexpr char kHelp[] =
    "Usage: dictsort [OPTION]... [FILE]...\n"
    "Write the white-space-separated words of the FILEs to standard output,\n"
    "one per line, sorted in the order that spellcheck and spellcheck-small\n"
    "need in their dictionary 'dict': byte by byte, A-Z compared as a-z,\n"
    "other bytes by their unsigned value, a word before any longer word that\n"
    "begins with it. Words that compare equal keep their input order.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -u, --unique   keep only the first of words that compare equal\n"
    "  -c, --check    write nothing; report the first word out of order\n"
    "                 and exit with status 1 (0 when all are in order)\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Words over 29 bytes, which the checker does not admit, are warned about\n"
    "on standard error. Exit status: 0 on success, 1 when --check finds a\n"
    "word out of order, 2 on a usage error or an input that cannot be read.\n";

constexpr char kVersion[] = "dictsort (spelltools) " SPELLTOOLS_VERSION "\n";

// Output is gathered into blocks of about this size before it is written.
constexpr std::size_t kWriteBlock = 1 << 20;
// An input of unknown size (a pipe) is read into a buffer that starts at
// this size and doubles whenever it is full.
constexpr std::size_t kReadBlock = 1 << 20;

void write_bytes(std::FILE* stream, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

// Reads the whole of `name` ("-": standard input) into `*bytes`. Returns
// false with `*reason` set when it cannot be opened or read; a directory
// cannot be read.
bool read_input(const std::string& name, std::string* bytes,
                std::string* reason) {
  const bool is_stdin = name == "-";
  const int fd = is_stdin ? 0 : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  bool ok = true;
  // A regular file is read into one block of its size (and a byte more, so
  // that the read that finds the end needs no room of its own).
  std::size_t first_block = kReadBlock;
  struct stat st;
  if (fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      *reason = std::strerror(EISDIR);
      ok = false;
    } else if (S_ISREG(st.st_mode) && st.st_size > 0) {
      first_block = static_cast<std::size_t>(st.st_size) + 1;
    }
  }
  std::size_t used = 0;
  while (ok) {
    if (used == bytes->size()) {
      bytes->resize(used == 0 ? first_block : used * 2);
    }
    const ssize_t n = read(fd, bytes->data() + used, bytes->size() - used);
    if (n > 0) {
      used += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      *reason = std::strerror(errno);
      ok = false;
    }
  }
  bytes->resize(used);
  // Standard input grows by doubling; give back what it did not fill.
  if (bytes->capacity() - used > kReadBlock) bytes->shrink_to_fit();
  if (!is_stdin) close(fd);
  return ok;
}

// Writes every word and a line feed to `out`.
void write_lines(const std::vector<ListWord>& words, std::FILE* out) {
  std::string block;
  block.reserve(kWriteBlock + 64);
  for (const ListWord& w : words) {
    block.append(w.data, w.size);
    block.push_back('\n');
    if (block.size() >= kWriteBlock) {
      write_bytes(out, block);
      block.clear();
    }
  }
  write_bytes(out, block);
}

// Flushes `out`; returns `status`, or kFailure after reporting a failed
// write.
int finish(std::FILE* out, std::FILE* err, int status) {
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("dictsort: write error\n", err);
    return kFailure;
  }
  return status;
}

}  // namespace

bool parse_options(int argc, char** argv, DictsortOptions* options,
                   std::string* error) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_ended || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      options->files.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg[1] == '-') {
      if (arg == "--unique") {
        options->unique = true;
      } else if (arg == "--check") {
        options->check = true;
      } else if (arg == "--help") {
        options->help = true;
      } else if (arg == "--version") {
        options->version = true;
      } else {
        *error = "unrecognized option '" + std::string(arg) + "'";
        return false;
      }
    } else {
      for (char c : arg.substr(1)) {
        if (c == 'u') {
          options->unique = true;
        } else if (c == 'c') {
          options->check = true;
        } else {
          *error = std::string("invalid option -- '") + c + "'";
          return false;
        }
      }
    }
  }
  return true;
}

int run_dictsort(int argc, char** argv, std::FILE* out, std::FILE* err) {
  DictsortOptions options;
  std::string error;
  if (!parse_options(argc, argv, &options, &error)) {
    std::fprintf(err,
                 "dictsort: %s\n"
                 "Try 'dictsort --help' for more information.\n",
                 error.c_str());
    return kFailure;
  }
  if (options.help) {
    std::fputs(kHelp, out);
    return finish(out, err, kSorted);
  }
  if (options.version) {
    std::fputs(kVersion, out);
    return finish(out, err, kSorted);
  }
  if (options.files.empty()) options.files.emplace_back("-");

  // Every input stays in memory until the end: the words point into it.
  std::deque<std::string> inputs;
  std::vector<ListWord> words;
  ListWord previous;
  bool have_previous = false;
  int status = kSorted;
  for (const std::string& name : options.files) {
    std::string reason;
    inputs.emplace_back();
    if (!read_input(name, &inputs.back(), &reason)) {
      std::fprintf(err, "dictsort: cannot read %s: %s\n", name.c_str(),
                   reason.c_str());
      return kFailure;
    }
    for_each_word(inputs.back(), [&](std::string_view token,
                                     std::uint64_t line) {
      const auto line_number = static_cast<unsigned long long>(line);
      ListWord word;
      if (!make_list_word(token, &word)) {
        std::fprintf(err, "dictsort: %s:%llu: word too long to handle\n",
                     name.c_str(), line_number);
        status = kFailure;
        return false;
      }
      if (word.size > kMaxDictWord) {
        std::fprintf(err,
                     "dictsort: %s:%llu: warning: word of %lu bytes is longer "
                     "than the checker admits (%zu)\n",
                     name.c_str(), line_number,
                     static_cast<unsigned long>(word.size), kMaxDictWord);
      }
      if (word.key_size != word.size) {
        std::fprintf(err,
                     "dictsort: %s:%llu: warning: word holds a NUL byte; "
                     "only the bytes before it count\n",
                     name.c_str(), line_number);
      }
      if (!options.check) {
        words.push_back(word);
        return true;
      }
      if (have_previous) {
        const int r = compare_words(word.key(), previous.key());
        if (r < 0 || (r == 0 && options.unique)) {
          std::fprintf(err, "%s:%llu: ", name.c_str(), line_number);
          write_bytes(err, word.text());
          write_bytes(err, r < 0 ? " sorts before " : " repeats ");
          write_bytes(err, previous.text());
          write_bytes(err, "\n");
          status = kUnsorted;
          return false;
        }
      }
      previous = word;
      have_previous = true;
      return true;
    });
    if (status != kSorted) return status;
  }
  if (options.check) return kSorted;

  sort_words(&words, options.unique);
  write_lines(words, out);
  return finish(out, err, kSorted);
}
