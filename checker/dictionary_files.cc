#include "dictionary_files.h"

#include <unistd.h>

#include <cstdio>

#include "checker_driver.h"
#include "dict_stream.h"
#include "word_table.h"

namespace {

constexpr char kDictName[] = "dict";
constexpr char kIndexName[] = "dictdx";
constexpr char kLoadRefused[] =
    "dictinary index too long or run out of memory !!";
constexpr char kBuildRefused[] =
    "dictionary index too large or run out of memeory !!";

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void skip_space(ByteReader& in) {
  for (int c = in.peek(); c >= 0 && is_space_byte(static_cast<unsigned char>(c));
       c = in.peek()) {
    in.get();
  }
}

}  // namespace

int read_word_and_hex(ByteReader& in, std::string* word,
                      std::uint64_t* number) {
  skip_space(in);
  if (in.peek() < 0) return 0;
  word->clear();
  bool cut = false;  // a NUL byte ends the word as stored
  for (int c = in.peek(); c >= 0 && !is_space_byte(static_cast<unsigned char>(c));
       c = in.peek()) {
    in.get();
    if (c == 0) cut = true;
    if (!cut) word->push_back(static_cast<char>(c));
  }
  skip_space(in);
  int digit = hex_value(in.peek());
  if (digit < 0) return 1;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  for (; digit >= 0; digit = hex_value(in.peek())) {
    in.get();
    if (value > (kMax >> 4)) {
      value = kMax;
    } else {
      value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
  }
  *number = value;
  return 1;
}

int is_sampled(std::int64_t count, std::int16_t interval) {
  if (interval == 1) return 1;
  if (interval != 0 && count % interval == 1) return 1;
  return -1;
}

void write_index_line(std::string_view word, std::uint64_t offset,
                      std::FILE* stream) {
  // The hexadecimal digits, lowest first, then written in reverse.
  char digits[16];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[offset & 0xF];
    offset >>= 4;
  } while (offset != 0);
  char line_end[18];
  int len = 0;
  line_end[len++] = ' ';
  while (n > 0) line_end[len++] = digits[--n];
  line_end[len++] = '\n';
  std::fwrite(word.data(), 1, word.size(), stream);
  std::fwrite(line_end, 1, static_cast<std::size_t>(len), stream);
}

void build_index(Checker& checker, const char* name) {
  std::FILE* index_stream = std::fopen(name, "wb");
  if (index_stream == nullptr) cannot_open(name);
  static char buffer[64 * 1024];
  std::setvbuf(index_stream, buffer, _IOFBF, sizeof buffer);

  const std::string_view bytes = checker.dict_stream.bytes();
  std::int64_t count = 0;
  std::uint64_t pos = 0;
  for (;;) {
    // The offset is taken in front of the white space before the word, so
    // that a read from it skips that white space and yields the word.
    const std::uint64_t offset = pos;
    std::string_view token;
    if (!read_token(bytes, &pos, &token)) break;
    ++count;
    if (is_sampled(count, checker.config.sample_interval) != 1) continue;
    const std::string_view word = word_of_token(token);
    // The line is written even when the table refuses the entry, so the
    // index file is always complete.
    write_index_line(word, offset, index_stream);
    if (add_index_entry(checker.table, word, offset) == -1) {
      report_line(checker.out, kBuildRefused);
    }
  }
  // Write errors on the index file are not reported; the index in memory is
  // complete regardless.
  std::fclose(index_stream);
}

void load_index(Checker& checker) {
  if (!checker.dict_stream.open(kDictName)) cannot_open(kDictName);
  const int fd = open_input_file(kIndexName);
  if (fd < 0) {
    build_index(checker, kIndexName);
    return;
  }
  ByteReader index_stream(fd);
  std::string word;
  std::uint64_t offset = 0;
  while (read_word_and_hex(index_stream, &word, &offset) == 1) {
    if (add_index_entry(checker.table, word, offset) == -1) {
      report_line(checker.out, kLoadRefused);
      break;
    }
  }
  close(fd);
}
