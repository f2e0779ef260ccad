#include "dictsort/dictsort_driver.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/byte_reader.h"
#include "base/command_line.h"
#include "base/status.h"
#include "checker/checker_words.h"
#include "dictsort/word_list.h"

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
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Words over 29 bytes, which the checker does not admit, are warned about\n"
    "on standard error. Exit status: 0 on success, 1 when --check finds a\n"
    "word out of order, 2 on a usage error, an input that cannot be read or\n"
    "too little memory to hold the words.\n";

constexpr char kVersion[] = "dictsort (spelltools) " SPELLTOOLS_VERSION "\n";

// Output is gathered into blocks of about this size before it is written.
constexpr std::size_t kWriteBlock = 1 << 20;
// An input of unknown size (a pipe) is read into a buffer that starts at
// this size and doubles whenever it is full, or grows by this size when
// memory is too short to double it.
constexpr std::size_t kReadBlock = 1 << 20;
// No block is larger than this (malloc's limit).
constexpr std::size_t kMaxBlock = PTRDIFF_MAX;

void write_bytes(std::FILE* stream, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// One input held in memory, in a block from malloc; {nullptr, 0} when it
// is not (or no longer) held.
struct Input {
  char* data;
  std::size_t size;

  std::string_view bytes() const { return {data, size}; }
  void release() {
    std::free(data);
    data = nullptr;
    size = 0;
  }
};

// The inputs of a run, freed together at its end.
class Inputs {
 public:
  Inputs() = default;
  Inputs(const Inputs&) = delete;
  Inputs& operator=(const Inputs&) = delete;
  ~Inputs() {
    for (std::size_t i = 0; i < count_; ++i) inputs_[i].release();
    std::free(inputs_);
  }

  // Makes room for `count` inputs, none held yet; false without memory.
  bool allocate(std::size_t count) {
    inputs_ = static_cast<Input*>(std::calloc(count, sizeof(Input)));
    if (inputs_ == nullptr) return false;
    count_ = count;
    return true;
  }
  Input& operator[](std::size_t i) { return inputs_[i]; }

 private:
  Input* inputs_ = nullptr;
  std::size_t count_ = 0;
};

// Grows the block `*data` of `*capacity` bytes to `wanted` bytes or, when
// memory is too short for that and the block already holds bytes, by
// kReadBlock. Returns false, with the block as it was, when neither can be
// had.
bool grow(char** data, std::size_t* capacity, std::size_t wanted) {
  const std::size_t sizes[] = {
      wanted, *capacity > 0 && *capacity <= kMaxBlock - kReadBlock
                  ? *capacity + kReadBlock
                  : 0};
  for (const std::size_t size : sizes) {
    if (size <= *capacity || size > kMaxBlock) continue;
    if (void* p = std::realloc(*data, size)) {
      *data = static_cast<char*>(p);
      *capacity = size;
      return true;
    }
  }
  return false;
}

// Reads the whole of `name` ("-": standard input) into `*input`. Fails
// with the errno when it cannot be opened or read (EISDIR: a directory
// cannot be read), with ENOMEM when its bytes cannot be held; nothing is
// held then.
Status read_input(const char* name, Input* input) {
  const bool is_stdin = std::strcmp(name, "-") == 0;
  const int fd = is_stdin ? 0 : open_input_file(name);
  if (fd < 0) return Status::from_errno();
  Status status;
  // A regular file is read into one block of its size (and a byte more, so
  // that the read that finds the end needs no room of its own).
  std::size_t first_block = kReadBlock;
  struct stat st;
  if (fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      status = Status::failed(EISDIR);
    } else if (S_ISREG(st.st_mode) && st.st_size > 0 &&
               static_cast<std::uintmax_t>(st.st_size) < kMaxBlock) {
      first_block = static_cast<std::size_t>(st.st_size) + 1;
    }
  }
  char* data = nullptr;
  std::size_t capacity = 0;
  std::size_t used = 0;
  while (status.ok()) {
    if (used == capacity) {
      const std::size_t wanted =
          capacity == 0 ? first_block
                        : (capacity > kMaxBlock / 2 ? kMaxBlock : capacity * 2);
      if (!grow(&data, &capacity, wanted)) {
        status = Status::failed(ENOMEM);
        break;
      }
    }
    const long n = read_retrying(fd, data + used, capacity - used);
    if (n > 0) {
      used += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else {
      status = Status::from_errno();
    }
  }
  if (!is_stdin) close(fd);
  if (!status.ok()) {
    std::free(data);
    return status;
  }
  // A block that grew by doubling gives back what it did not fill.
  if (capacity - used > kReadBlock) {
    if (void* p = std::realloc(data, used > 0 ? used : 1)) {
      data = static_cast<char*>(p);
    }
  }
  input->data = data;
  input->size = used;
  return Status();
}

// Writes every word of words[0..count) and a line feed to `out`, gathered
// into blocks; without memory for a block, word by word through the
// stream's own buffer. Stops at the first failed write.
void write_lines(const ListWord* words, std::size_t count, std::FILE* out) {
  const std::unique_ptr<char, FreeDeleter> block(
      static_cast<char*>(std::malloc(kWriteBlock)));
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ListWord& w = words[i];
    if (block != nullptr && w.size < kWriteBlock) {
      if (w.size + 1 > kWriteBlock - used) {
        write_bytes(out, {block.get(), used});
        used = 0;
        if (std::ferror(out)) return;
      }
      std::memcpy(block.get() + used, w.data, w.size);
      used += w.size;
      block.get()[used++] = '\n';
      continue;
    }
    if (used > 0) {
      write_bytes(out, {block.get(), used});
      used = 0;
    }
    write_bytes(out, w.text());
    std::fputc('\n', out);
    if (std::ferror(out)) return;
  }
  if (used > 0) write_bytes(out, {block.get(), used});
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

// The long option that no letter stands for.
constexpr int kVersionOption = kFirstLongOption;

constexpr option kLongOptions[] = {
    {"unique", no_argument, nullptr, 'u'},
    {"check", no_argument, nullptr, 'c'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

bool parse_options(int argc, char** argv, DictsortOptions* options,
                   UsageError* error) {
  options->files = argc > 0 ? argv + 1 : argv;
  options->file_count = 0;
  CommandLine line(argc, argv, "-uch", kLongOptions);
  for (int c; (c = line.next()) != -1;) {
    switch (c) {
      case 1:
        // The slot written is at or before the name's own, so no argument
        // still to be read is overwritten.
        options->files[options->file_count++] = line.value();
        break;
      case 'u':
        options->unique = true;
        break;
      case 'c':
        options->check = true;
        break;
      case 'h':
        options->help = true;
        break;
      case kVersionOption:
        options->version = true;
        break;
      default:
        // An unknown letter, or a long option unknown or given a value.
        *error = {line.argument().data(),
                  line.problem() == CommandLine::kUnknownLetter
                      ? static_cast<char>(line.problem_value())
                      : '\0'};
        return false;
    }
  }
  return true;
}

int run_dictsort(int argc, char** argv, std::FILE* out, std::FILE* err) {
  DictsortOptions options;
  UsageError usage;
  if (!parse_options(argc, argv, &options, &usage)) {
    if (usage.letter != '\0') {
      std::fprintf(err, "dictsort: invalid option -- '%c'\n", usage.letter);
    } else {
      std::fprintf(err, "dictsort: unrecognized option '%s'\n", usage.argument);
    }
    std::fputs("Try 'dictsort --help' for more information.\n", err);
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
  char standard_input_name[] = "-";
  char* standard_input[] = {standard_input_name};
  if (options.file_count == 0) {
    options.files = standard_input;
    options.file_count = 1;
  }
  const auto file_count = static_cast<std::size_t>(options.file_count);

  // The inputs stay in memory until the end: the words point into them.
  // With --check only the one that holds the last word read is kept.
  Inputs inputs;
  if (!inputs.allocate(file_count)) {
    std::fputs("dictsort: out of memory\n", err);
    return kFailure;
  }
  constexpr std::size_t kNone = SIZE_MAX;
  ListWord previous;
  std::size_t previous_input = kNone;
  std::size_t word_count = 0;
  int status = kSorted;
  for (std::size_t i = 0; i < file_count; ++i) {
    const char* const name = options.files[i];
    const Status read = read_input(name, &inputs[i]);
    if (read.code() == ENOMEM) {
      std::fprintf(err, "dictsort: out of memory reading %s\n", name);
      return kFailure;
    }
    if (!read.ok()) {
      std::fprintf(err, "dictsort: cannot read %s: %s\n", name,
                   std::strerror(read.code()));
      return kFailure;
    }
    const std::size_t held_previous = previous_input;
    for_each_word(inputs[i].bytes(), [&](std::string_view token,
                                         std::uint64_t line) {
      const auto line_number = static_cast<unsigned long long>(line);
      ListWord word;
      if (!make_list_word(token, &word)) {
        std::fprintf(err, "dictsort: %s:%llu: word too long to handle\n", name,
                     line_number);
        status = kFailure;
        return false;
      }
      if (word.size > kMaxDictWord) {
        std::fprintf(err,
                     "dictsort: %s:%llu: warning: word of %lu bytes is longer "
                     "than the checker admits (%zu)\n",
                     name, line_number, static_cast<unsigned long>(word.size),
                     kMaxDictWord);
      }
      if (word.key_size != word.size) {
        std::fprintf(err,
                     "dictsort: %s:%llu: warning: word holds a NUL byte; "
                     "only the bytes before it count\n",
                     name, line_number);
      }
      if (!options.check) {
        ++word_count;
        return true;
      }
      if (previous_input != kNone) {
        const int r = compare_words(word.key(), previous.key());
        if (r < 0 || (r == 0 && options.unique)) {
          std::fprintf(err, "%s:%llu: ", name, line_number);
          write_bytes(err, word.text());
          write_bytes(err, r < 0 ? " sorts before " : " repeats ");
          write_bytes(err, previous.text());
          write_bytes(err, "\n");
          status = kUnsorted;
          return false;
        }
      }
      previous = word;
      previous_input = i;
      return true;
    });
    if (status != kSorted) return status;
    if (options.check) {
      if (held_previous != kNone && held_previous != previous_input) {
        inputs[held_previous].release();
      }
      if (previous_input != i) inputs[i].release();
    }
  }
  if (options.check) return kSorted;

  // The records of all words, in input order; every word fits a record, as
  // the first pass found.
  const std::unique_ptr<ListWord, FreeDeleter> words(
      word_count <= kMaxBlock / sizeof(ListWord)
          ? static_cast<ListWord*>(std::malloc(
                (word_count > 0 ? word_count : 1) * sizeof(ListWord)))
          : nullptr);
  if (words == nullptr) {
    std::fprintf(err, "dictsort: out of memory for %zu words\n", word_count);
    return kFailure;
  }
  std::size_t n = 0;
  for (std::size_t i = 0; i < file_count; ++i) {
    for_each_word(inputs[i].bytes(),
                  [&](std::string_view token, std::uint64_t) {
                    if (n == word_count) return false;
                    ListWord word;
                    make_list_word(token, &word);
                    words.get()[n++] = word;
                    return true;
                  });
  }
  const std::size_t kept = sort_words(words.get(), n, options.unique);
  write_lines(words.get(), kept, out);
  return finish(out, err, kSorted);
}
