#include "spellcheck/checker_driver.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/io_block.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "checker/dictionary_files.h"
#include "checker/word_table.h"
#include "spellcheck/piece_limits.h"

namespace {

// The two messages of the index, written on standard output. Their
// spelling is exact and deliberate: users and scripts know them as they
// stand, typos included. Do not correct them.
constexpr char kLoadRefusedMessage[] =
    "dictinary index too long or run out of memory !!";
constexpr char kBuildRefusedMessage[] =
    "dictionary index too large or run out of memeory !!";

// Reads the next piece of a line into `line`: at most kMaxPiece bytes,
// stopping after a line feed. A carriage return directly followed by a line
// feed is taken as that line feed alone (one byte of the piece) and
// `*crlf` is set, so that the pair can be restored on output. Returns the
// number of bytes stored; 0 at the end of the input.
int read_piece(ByteReader& in, char* line, bool* crlf) {
  int n = 0;
  *crlf = false;
  while (n < kMaxPiece) {
    std::size_t size;
    const unsigned char* bytes = in.buffered(&size);
    if (size == 0) break;
    // Copies the plain bytes straight from the buffer, up to a line end.
    const std::size_t limit =
        std::min(size, static_cast<std::size_t>(kMaxPiece - n));
    std::size_t i = limit;
    if (const void* lf = std::memchr(bytes, '\n', i)) {
      i = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) -
                                   bytes);
    }
    if (const void* cr = std::memchr(bytes, '\r', i)) {
      i = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) -
                                   bytes);
    }
    std::memcpy(line + n, bytes, i);
    n += static_cast<int>(i);
    in.skip(i);
    if (i == limit) continue;
    in.skip(1);
    if (bytes[i] == '\r') {
      if (in.peek() != '\n') {
        line[n++] = '\r';
        continue;
      }
      in.skip(1);
      *crlf = true;
    }
    line[n++] = '\n';
    break;
  }
  line[n] = '\0';
  return n;
}

// Collects the output of check_file and hands it to the stream in large
// blocks, rather than two calls for every piece; what is collected is
// written out before check_file returns. The first write error is kept.
class PieceWriter {
 public:
  explicit PieceWriter(std::FILE* out) : out_(out) {}
  // Static, so that no program needs a large stack; one run writes
  // through one PieceWriter at a time.
  static char buffer_[kIoBlockSize];
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  // Writes the first `len` bytes of `text`; when the text ends in a line
  // feed that came from a carriage return and line feed, writes that pair.
  // Returns how many bytes were collected for it.
  std::size_t write_piece(const char* text, int len, bool crlf) {
    // A piece is at most kMaxPiece bytes, and one more for the pair.
    if (size_ + kMaxPiece + 1 > sizeof buffer_) flush();
    const auto n = static_cast<std::size_t>(crlf ? len - 1 : len);
    std::memcpy(buffer_ + size_, text, n);
    size_ += n;
    if (crlf) {
      buffer_[size_++] = '\r';
      buffer_[size_++] = '\n';
    }
    return crlf ? n + 2 : n;
  }
  // Takes back the last `n` bytes collected (a piece just written).
  void take_back(std::size_t n) { size_ -= n < size_ ? n : size_; }

  // Hands the collected bytes to the stream; false once a write failed.
  bool flush() {
    if (error_ == 0 && size_ > 0 &&
        std::fwrite(buffer_, 1, size_, out_) != size_) {
      error_ = errno != 0 ? errno : EIO;
    }
    size_ = 0;
    return error_ == 0;
  }
  int error() const { return error_; }

 private:
  std::FILE* out_;
  int error_ = 0;
  std::size_t size_ = 0;
};

char PieceWriter::buffer_[kIoBlockSize];

// Why the index file was not written, in words.
const char* refusal_reason(const IndexReport& report) {
  switch (report.refusal) {
    case IndexRefusal::kSymbolicLink:
      return "it is a symbolic link";
    case IndexRefusal::kNotRegularFile:
      return "it is not a regular file";
    case IndexRefusal::kErrno:
      break;
  }
  return std::strerror(report.index_write.code());
}

// Tells that standard output could not be written. Returns the run's
// exit status, which ends it.
int write_failed(const char* program, int error) {
  std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error));
  return kCheckerStatus;
}

// Writes out what was checked before, so that an ending message follows
// it; false (told) when that cannot be written.
bool flush_before_message(const char* program) {
  if (std::fflush(stdout) == 0) return true;
  write_failed(program, errno);
  return false;
}

// Tells that `dict` could not be read through, after what was checked
// before; when that cannot be written, the run ends at that write error.
// Returns the run's exit status, which ends it.
int dict_failed(const char* program, const char* name, const DictBytes& dict) {
  if (!flush_before_message(program)) return kCheckerStatus;
  if (dict.read_error() != 0) {
    std::fprintf(stderr, "%s: %s: %s\n", program, name,
                 std::strerror(dict.read_error()));
  } else {
    std::fprintf(stderr, "%s: %s changed while it was read\n", program, name);
  }
  return kCheckerStatus;
}

// check_file's loop over the pieces, writing through `writer`; *echoed is
// the size of the last piece's echo.
void check_pieces(Checker& checker, ByteReader& in, PieceWriter& writer,
                  std::size_t* echoed) {
  // All of `line` is set once, so that reading past a word inside it (see
  // FoldedWord) reads bytes of earlier pieces, never unset ones. Past the
  // piece's terminating zero it has room for a whole FoldedWord key from
  // the piece's last byte, and for the word map's reads past the piece.
  constexpr std::size_t kPadding = sizeof(FoldedWord::key);
  static_assert(kPadding >= WordMap::kReadPast &&
                kMaxPiece < WordMap::kMaxBytes);
  char line[kMaxPiece + 1 + kPadding] = {};
  char marker[kMaxPiece + 1];
  WordTable& table = checker.table;
  DictBytes& dict = checker.dict_stream;
  for (;;) {
    bool crlf = false;
    const int stored = read_piece(in, line, &crlf);
    if (stored == 0) break;
    // A zero byte ends the text of the piece; what follows it in the piece
    // is neither echoed nor checked.
    const int len = static_cast<int>(std::strlen(line));
    if (len < stored) crlf = false;
    *echoed = writer.write_piece(line, len, crlf);

    int marked = -1;
    int scan = 0;
    int word_start = 0;
    // The words are looked up where they stand in the piece, and each word
    // is found and folded one step ahead, so that what its lookup reads is
    // fetched while the word before it is looked up.
    const auto folded = [&line](int start, int length) {
      if (length > kMaxWord) return FoldedWord(std::string_view());
      return FoldedWord(
          std::string_view(line + start, static_cast<std::size_t>(length)),
          sizeof line - static_cast<std::size_t>(start));
    };
    const WordMap map(line, len);
    int word_len = find_word(map, &scan, &word_start);
    FoldedWord word = folded(word_start, word_len);
    while (word_len > 0) {
      int next_scan = scan;
      int next_start = 0;
      const int next_len = find_word(map, &next_scan, &next_start);
      const FoldedWord next = folded(next_start, next_len);
      table.prefetch(next);
      // A run longer than any word the lookup takes is unknown as a whole.
      const bool unknown =
          word_len > kMaxWord || table.check_word(dict, word) == -1;
      if (unknown) {
        // The marker line keeps the piece's tabs and line feed so that on a
        // fixed-width display each marker stands under a byte of its word.
        // It is made when the piece's first unknown word is found.
        if (marked != 1) {
          for (int i = 0; i < len; ++i) {
            marker[i] = (line[i] == '\t' || line[i] == '\n') ? line[i] : ' ';
          }
          marker[len] = '\0';
        }
        marked = 1;
        std::memset(marker + word_start, kMarker,
                    static_cast<std::size_t>(scan - word_start));
      }
      word_len = next_len;
      word_start = next_start;
      scan = next_scan;
      word = next;
    }
    // A dictionary that could not be read on answered wrongly: the piece
    // is taken back and the check stops after the pieces before it.
    if (!dict.intact()) {
      writer.take_back(*echoed);
      break;
    }
    if (marked == 1) writer.write_piece(marker, len, crlf);
    if (writer.error() != 0) break;
  }
}

}  // namespace

Status check_file(Checker& checker, ByteReader& in) {
  PieceWriter writer(checker.out);
  std::size_t echoed = 0;
  // The lookups read the dictionary under its guard: when it is cut short
  // under its mapping, the piece at hand is taken back and the check stops
  // after the pieces before it.
  if (!checker.dict_stream.guard(
          [&] { check_pieces(checker, in, writer, &echoed); })) {
    writer.take_back(echoed);
  }
  if (writer.flush()) return Status();
  return Status::failed(writer.error());
}

int cannot_open(const char* program, const char* name) {
  if (flush_before_message(program)) {
    std::fprintf(stderr, "Can't open %s!\n", name);
  }
  return kCheckerStatus;
}

void report_line(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
}

namespace {

// The usage, "%s" standing for the program's name.
constexpr char kHelp[] =
    "Usage: %s [FILE]...\n"
    "Copy each FILE to standard output and, under each line that holds a\n"
    "word missing from the dictionary 'dict' in the current directory, print\n"
    "a line with '*' under every byte of each such word. A word is a run of\n"
    "ASCII letters and digits, looked up in any case. Its index 'dictdx' is\n"
    "written from 'dict' when there is none, and read on later runs.\n"
    "\n"
    "  --help     display this help and exit\n"
    "  --version  output version information and exit\n"
    "\n"
    "Either is read only as the one argument; any other argument names a\n"
    "file.\n"
    "\n"
    "Exit status: 1, also after a normal run. A file that cannot be opened\n"
    "ends the run with \"Can't open NAME!\" on standard error.\n";

// Writes the help or the version of `program` when it is the one argument,
// and sets `*status` to the exit status. Returns false when neither was
// asked for.
bool write_help_or_version(const char* program, int argc, char** argv,
                           int* status) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::printf(kHelp, program);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (spelltools) %s\n", program, SPELLTOOLS_VERSION);
  } else {
    return false;
  }
  *status = std::fflush(stdout) != 0 || std::ferror(stdout)
                ? write_failed(program, errno != 0 ? errno : EIO)
                : kCheckerHelpStatus;
  return true;
}

}  // namespace

int run_checker(const CheckerConfig& config, const char* program, int argc,
                char** argv) {
  int status;
  if (write_help_or_version(program, argc, argv, &status)) return status;
  // A write past a file size limit fails with EFBIG and is told like any
  // other failed write, instead of killing the run with the index half made.
  std::signal(SIGXFSZ, SIG_IGN);
  static char out_buffer[kIoBlockSize];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  Checker checker(config, stdout);
  const IndexOptions options;
  IndexReport report;
  if (!load_index(checker.index_parts(), options, &report).ok()) {
    if (report.index_failed) return cannot_open(program, options.index_path);
    if (!checker.dict_stream.intact()) {
      return dict_failed(program, options.dict_path, checker.dict_stream);
    }
    return cannot_open(program, options.dict_path);
  }
  if (report.load_refused) report_line(stdout, kLoadRefusedMessage);
  for (std::int64_t i = 0; i < report.build_refused; ++i) {
    report_line(stdout, kBuildRefusedMessage);
  }
  if (report.mismatch) {
    std::fprintf(stderr, "%s: %s does not match %s: index built anew\n",
                 program, options.index_path, options.dict_path);
  }
  if (!report.index_write.ok()) {
    std::fprintf(stderr, "%s: %s not written: %s\n", program,
                 options.index_path, refusal_reason(report));
  }
  for (int i = 1; i < argc; ++i) {
    const int fd = open_input_file(argv[i]);
    if (fd < 0) {
      return cannot_open(program, argv[i]);
    }
    ByteReader in(fd);
    const Status written = check_file(checker, in);
    close(fd);
    if (!written.ok()) return write_failed(program, written.code());
    if (!checker.dict_stream.intact()) {
      return dict_failed(program, options.dict_path, checker.dict_stream);
    }
    if (in.error() != 0) {
      // A text that could not be read through is told, after what was
      // read of it, as a file that could not be opened.
      if (!flush_before_message(program)) return kCheckerStatus;
      std::fprintf(stderr, "%s: %s: %s\n", program, argv[i],
                   std::strerror(in.error()));
      return kCheckerStatus;
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return write_failed(program, errno != 0 ? errno : EIO);
  }
  return kCheckerStatus;
}
