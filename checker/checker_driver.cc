#include "checker_driver.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "dictionary_files.h"
#include "fast_lookup.h"
#include "word_table.h"

namespace {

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
// written out before check_file returns.
class PieceWriter {
 public:
  explicit PieceWriter(std::FILE* out) : out_(out) {}
  ~PieceWriter() { flush(); }
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  // Writes the first `len` bytes of `text`; when the text ends in a line
  // feed that came from a carriage return and line feed, writes that pair.
  void write_piece(const char* text, int len, bool crlf) {
    // A piece is at most kMaxPiece bytes, and one more for the pair.
    if (size_ + kMaxPiece + 1 > sizeof buffer_) flush();
    const auto n = static_cast<std::size_t>(crlf ? len - 1 : len);
    std::memcpy(buffer_ + size_, text, n);
    size_ += n;
    if (crlf) {
      buffer_[size_++] = '\r';
      buffer_[size_++] = '\n';
    }
  }

  void flush() {
    std::fwrite(buffer_, 1, size_, out_);
    size_ = 0;
  }

 private:
  std::FILE* out_;
  std::size_t size_ = 0;
  char buffer_[64 * 1024];
};

// The word characters: the ASCII letters and digits.
constexpr std::array<bool, 256> kWordChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] = (c >= '0' && c <= '9') ||
                                         (c >= 'A' && c <= 'Z') ||
                                         (c >= 'a' && c <= 'z');
  }
  return table;
}();

}  // namespace

int is_word_char(unsigned char c) { return kWordChars[c] ? 1 : -1; }

namespace {

// next_word without the copy: finds the next word of `piece` from `*scan`,
// sets `*word_start` to its first byte and `*scan` past its last, and
// returns its length; 0, leaving `*scan` on the terminating zero, when the
// piece holds no further word.
int find_word(const char* piece, int* scan, int* word_start) {
  int pos = *scan;
  while (!kWordChars[static_cast<unsigned char>(piece[pos])]) {
    if (piece[pos] == '\0') {
      *scan = pos;
      return 0;
    }
    ++pos;
  }
  *word_start = pos;
  const int start = pos;
  while (kWordChars[static_cast<unsigned char>(piece[pos])]) ++pos;
  *scan = pos;
  return pos - start;
}

}  // namespace

int next_word(const char* piece, int* scan, char* word, int* word_start) {
  const int len = find_word(piece, scan, word_start);
  if (len == 0) return 0;
  const int kept = len < kMaxWord ? len : kMaxWord;
  std::memcpy(word, piece + *word_start, static_cast<std::size_t>(kept));
  word[kept] = '\0';
  return len;
}

void check_file(Checker& checker, ByteReader& in) {
  // All of `line` is set once, so that reading past a word inside it (see
  // FoldedWord) reads bytes of earlier pieces, never unset ones.
  char line[kMaxPiece + 1] = {};
  char marker[kMaxPiece + 1];
  PieceWriter writer(checker.out);
  for (;;) {
    bool crlf = false;
    const int stored = read_piece(in, line, &crlf);
    if (stored == 0) return;
    // A zero byte ends the text of the piece; what follows it in the piece
    // is neither echoed nor checked.
    const int len = static_cast<int>(std::strlen(line));
    if (len < stored) crlf = false;
    writer.write_piece(line, len, crlf);

    int marked = -1;
    int scan = 0;
    int word_start = 0;
    // The words are looked up where they stand in the piece (next_word
    // would copy each first), and each word is found and folded one step
    // ahead, so that what its lookup reads is fetched while the word
    // before it is looked up.
    const auto folded = [&line](int start, int length) {
      if (length > kMaxWord) return FoldedWord(std::string_view());
      return FoldedWord(
          std::string_view(line + start, static_cast<std::size_t>(length)),
          sizeof line - static_cast<std::size_t>(start));
    };
    int word_len = find_word(line, &scan, &word_start);
    FoldedWord word = folded(word_start, word_len);
    while (word_len > 0) {
      int next_scan = scan;
      int next_start = 0;
      const int next_len = find_word(line, &next_scan, &next_start);
      const FoldedWord next = folded(next_start, next_len);
      checker.fast.prefetch(next);
      // A run longer than any word the lookup takes is unknown as a whole.
      const bool unknown = word_len > kMaxWord ||
                           checker.fast.check_word(
                               checker.table, checker.dict_stream, word) == -1;
      if (unknown) {
        // The marker line keeps the piece's tabs and line feed so that on a
        // fixed-width display each `*` stands under a byte of its word. It
        // is made when the piece's first unknown word is found.
        if (marked != 1) {
          for (int i = 0; i < len; ++i) {
            marker[i] = (line[i] == '\t' || line[i] == '\n') ? line[i] : ' ';
          }
          marker[len] = '\0';
        }
        marked = 1;
        std::memset(marker + word_start, '*',
                    static_cast<std::size_t>(scan - word_start));
      }
      word_len = next_len;
      word_start = next_start;
      scan = next_scan;
      word = next;
    }
    if (marked == 1) writer.write_piece(marker, len, crlf);
  }
}

void cannot_open(const char* name) {
  std::fflush(nullptr);
  std::fprintf(stderr, "Can't open %s!\n", name);
  std::exit(1);
}

void report_line(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
}

int run_checker(const CheckerConfig& config, int argc, char** argv) {
  static char out_buffer[64 * 1024];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  Checker checker(config, stdout);
  load_index(checker);
  for (int i = 1; i < argc; ++i) {
    const int fd = open_input_file(argv[i]);
    if (fd < 0) cannot_open(argv[i]);
    ByteReader in(fd);
    check_file(checker, in);
    close(fd);
  }
  std::fflush(stdout);
  return 1;
}
