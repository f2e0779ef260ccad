#include "checker/index_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstring>

#include "base/byte_reader.h"
#include "base/io_block.h"
#include "checker/checker_words.h"
#include "checker/dict_bytes.h"
#include "checker/index_check.h"
#include "checker/word_table.h"

namespace {

// The value of every byte as a hexadecimal digit, -1 for other bytes.
constexpr std::array<signed char, 256> kHexValues = [] {
  std::array<signed char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    table[static_cast<std::size_t>(c)] = static_cast<signed char>(v);
  }
  return table;
}();

// Byte classes of an index line, for reading it where it stands.
constexpr unsigned char kSpace = 1;
constexpr unsigned char kHex = 2;
constexpr unsigned char kNul = 4;
constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const auto u = static_cast<unsigned char>(c);
    table[u] = static_cast<unsigned char>((is_space_byte(u) ? kSpace : 0) |
                                          (kHexValues[u] >= 0 ? kHex : 0) |
                                          (c == 0 ? kNul : 0));
  }
  return table;
}();

// Skips white space; false when a run of more than `max_run` bytes of it
// was met (the read stops there).
bool skip_space(ByteReader& in, std::uint64_t max_run = UINT64_MAX) {
  std::uint64_t run = 0;
  for (;;) {
    std::size_t size;
    const unsigned char* bytes = in.buffered(&size);
    std::size_t i = 0;
    while (i < size && is_space_byte(bytes[i])) ++i;
    in.skip(i);
    run += i;
    if (run > max_run) return false;
    if (i < size || size == 0) return true;
  }
}

}  // namespace

int open_index_file(const char* path, bool* regular) {
  const int fd = open_input_file(path, O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  *regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool load_index_lines(WordTable& table, DictBytes& dict,
                      ByteReader& index_stream, ByteBuffer& word, bool regular,
                      bool* load_refused) {
  IndexCheck check(dict);
  // Only a file that is not regular can go on for ever: in one, a run of
  // white space or digits that no hand-made index needs ends the read.
  const std::uint64_t max_word = check.dict_size();
  const std::uint64_t max_run = regular ? UINT64_MAX : kIoBlockSize;
  std::uint64_t offset = 0;
  for (;;) {
    // A line that lies whole in the buffer, with a byte after its number,
    // is read where it stands; any other line by read_word_and_hex.
    std::size_t size;
    const unsigned char* const bytes = index_stream.buffered(&size);
    const unsigned char* const end = bytes + size;
    const unsigned char* p = bytes;
    while (p < end && (kClasses[*p] & kSpace) != 0) ++p;
    const unsigned char* const first = p;
    while (p < end && (kClasses[*p] & (kSpace | kNul)) == 0) ++p;
    const unsigned char* const word_end = p;
    while (p < end && (kClasses[*p] & kSpace) == 0) ++p;  // after a NUL
    const unsigned char* const last = p;
    while (p < end && (kClasses[*p] & kSpace) != 0) ++p;
    std::uint64_t value = 0;
    const unsigned char* const digits = p;
    // Sixteen digits fill the number; a line with more is read slowly.
    const unsigned char* const digits_end = end - p > 16 ? p + 16 : end;
    for (int digit; p < digits_end && (digit = kHexValues[*p]) >= 0; ++p) {
      value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    int read;
    std::string_view found;
    std::size_t readable;
    if (p < end && (kClasses[*p] & kHex) == 0 && first < last) {
      readable = static_cast<std::size_t>(end - first);
      if (static_cast<std::uint64_t>(last - first) > max_word) return false;
      if (p > digits) offset = value;
      found = std::string_view(reinterpret_cast<const char*>(first),
                               static_cast<std::size_t>(word_end - first));
      index_stream.skip(static_cast<std::size_t>(p - bytes));
      read = 1;
    } else {
      read = read_word_and_hex(index_stream, &word, &offset, max_word, max_run);
      found = word.view();
      readable = found.size();
    }
    if (read == 0) break;
    if (read == -2) return false;
    if (read > 0 && !check.line(found, readable, offset)) return false;
    if (read < 0 || table.add_index_entry(found, offset) == -1) {
      *load_refused = true;
      return true;
    }
  }
  // A dictionary with a word has an index of at least one line.
  return check.lines() > 0 || !check.dict_has_word();
}

int read_word_and_hex(ByteReader& in, ByteBuffer* word, std::uint64_t* number,
                      std::uint64_t max_word, std::uint64_t max_run) {
  if (!skip_space(in, max_run)) return -2;
  if (in.peek() < 0) return 0;
  word->clear();
  bool held = true;
  bool cut = false;  // a NUL byte ends the word as stored
  std::uint64_t stored = 0;
  for (;;) {
    std::size_t size;
    const unsigned char* bytes = in.buffered(&size);
    if (size == 0) break;
    std::size_t i = 0;
    while (i < size && !is_space_byte(bytes[i])) ++i;
    stored += i;
    if (stored > max_word) return -2;
    if (!cut) {
      std::size_t keep = i;
      if (const void* z = std::memchr(bytes, 0, i)) {
        keep = static_cast<std::size_t>(static_cast<const unsigned char*>(z) -
                                        bytes);
        cut = true;
      }
      if (held && !word->append(bytes, keep)) held = false;
    }
    in.skip(i);
    if (i < size) break;
  }
  if (!skip_space(in, max_run)) return -2;
  bool any = false;
  std::uint64_t value = 0;
  std::uint64_t run = 0;
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  for (;;) {
    std::size_t size;
    const unsigned char* bytes = in.buffered(&size);
    std::size_t i = 0;
    for (int digit; i < size && (digit = kHexValues[bytes[i]]) >= 0; ++i) {
      value = value > (kMax >> 4)
                  ? kMax
                  : (value << 4) | static_cast<std::uint64_t>(digit);
    }
    in.skip(i);
    run += i;
    if (run > max_run) return -2;
    any = any || i > 0;
    if (i < size || size == 0) break;
  }
  if (any) *number = value;
  return held ? 1 : -1;
}
