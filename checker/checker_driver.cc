#include "checker_driver.h"

#include <unistd.h>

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
    int c = in.get();
    if (c < 0) break;
    if (c == '\r' && in.peek() == '\n') {
      in.get();
      c = '\n';
      *crlf = true;
    }
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  line[n] = '\0';
  return n;
}

// Writes the first `len` bytes of `text`; when the text ends in a line
// feed that came from a carriage return and line feed, writes that pair.
void write_piece(std::FILE* out, const char* text, int len, bool crlf) {
  if (crlf) {
    std::fwrite(text, 1, static_cast<std::size_t>(len - 1), out);
    std::fwrite("\r\n", 1, 2, out);
  } else {
    std::fwrite(text, 1, static_cast<std::size_t>(len), out);
  }
}

}  // namespace

int is_word_char(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
      (c >= 'a' && c <= 'z')) {
    return 1;
  }
  return -1;
}

int next_word(const char* piece, int* scan, char* word, int* word_start) {
  int pos = *scan;
  while (is_word_char(static_cast<unsigned char>(piece[pos])) != 1) {
    if (piece[pos] == '\0') {
      *scan = pos;
      return 0;
    }
    ++pos;
  }
  *word_start = pos;
  int len = 0;
  while (is_word_char(static_cast<unsigned char>(piece[pos])) == 1) {
    if (len < kMaxWord) word[len] = piece[pos];
    ++len;
    ++pos;
  }
  word[len < kMaxWord ? len : kMaxWord] = '\0';
  *scan = pos;
  return len;
}

void check_file(Checker& checker, ByteReader& in) {
  char line[kMaxPiece + 1];
  char marker[kMaxPiece + 1];
  char word[kMaxWord + 1];
  for (;;) {
    bool crlf = false;
    const int stored = read_piece(in, line, &crlf);
    if (stored == 0) return;
    // A zero byte ends the text of the piece; what follows it in the piece
    // is neither echoed nor checked.
    const int len = static_cast<int>(std::strlen(line));
    if (len < stored) crlf = false;
    write_piece(checker.out, line, len, crlf);

    // The marker line keeps the piece's tabs and line feed so that on a
    // fixed-width display each `*` stands under a byte of its word.
    for (int i = 0; i < len; ++i) {
      marker[i] = (line[i] == '\t' || line[i] == '\n') ? line[i] : ' ';
    }
    marker[len] = '\0';

    int marked = -1;
    int scan = 0;
    int word_start = 0;
    int word_len;
    while ((word_len = next_word(line, &scan, word, &word_start)) > 0) {
      // A run longer than any word the lookup takes is unknown as a whole.
      const bool unknown =
          word_len > kMaxWord ||
          check_word(checker.table, checker.dict_stream, checker.fast,
                     std::string_view(word, static_cast<std::size_t>(
                                                word_len))) == -1;
      if (unknown) {
        marked = 1;
        std::memset(marker + word_start, '*',
                    static_cast<std::size_t>(scan - word_start));
      }
    }
    if (marked == 1) write_piece(checker.out, marker, len, crlf);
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
