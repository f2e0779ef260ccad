#include "dictionary_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dict_stream.h"
#include "fd_writer.h"
#include "word_table.h"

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

void skip_space(ByteReader& in) {
  for (;;) {
    std::size_t size;
    const unsigned char* bytes = in.buffered(&size);
    std::size_t i = 0;
    while (i < size && is_space_byte(bytes[i])) ++i;
    in.skip(i);
    if (i < size || size == 0) return;
  }
}

// Compares two words of `dict` as compare_words does, reading them from
// where they stand: for words longer than a token keeps.
int compare_stored(DictStream& dict, std::uint64_t a, std::uint64_t a_size,
                   std::uint64_t b, std::uint64_t b_size) {
  char x[4096];
  char y[4096];
  std::uint64_t done = 0;
  const std::uint64_t common = a_size < b_size ? a_size : b_size;
  while (done < common) {
    std::size_t n = sizeof x;
    if (n > common - done) n = static_cast<std::size_t>(common - done);
    const std::size_t got_a = dict.read_at(a + done, x, n);
    const std::size_t got_b = dict.read_at(b + done, y, n);
    const std::size_t got = got_a < got_b ? got_a : got_b;
    const int r = compare_words({x, got}, {y, got});
    if (r != 0) return r;
    if (got < n) break;
    done += n;
  }
  if (a_size == b_size) return 0;
  return a_size < b_size ? -1 : 1;
}

// Where the index is written: a temporary file beside it that replaces it
// once complete, or the file itself where no temporary file can be made.
struct IndexTarget {
  int fd = -1;
  char* temporary = nullptr;   // its name; nullptr when writing in place
  const char* path = nullptr;  // the file that the index replaces
  char resolved[4096];         // where a link of the index's name leads
};

// Where `path` leads when it is a symbolic link (through at most a few
// links), written into `buffer`; `path` itself otherwise.
const char* follow_links(const char* path, char* buffer, std::size_t size) {
  char link[4096];
  const char* current = path;
  for (int depth = 0; depth < 8; ++depth) {
    struct stat st;
    if (lstat(current, &st) != 0 || !S_ISLNK(st.st_mode)) break;
    const ssize_t n = readlink(current, link, sizeof link - 1);
    if (n <= 0) break;
    link[n] = '\0';
    // A relative link is relative to the directory that holds it.
    std::size_t dir = 0;
    if (link[0] != '/') {
      const char* slash = std::strrchr(current, '/');
      if (slash != nullptr) dir = static_cast<std::size_t>(slash - current) + 1;
    }
    if (dir + static_cast<std::size_t>(n) + 1 > size) break;
    char joined[4096];
    std::memcpy(joined, current, dir);
    std::memcpy(joined + dir, link, static_cast<std::size_t>(n) + 1);
    std::memcpy(buffer, joined, dir + static_cast<std::size_t>(n) + 1);
    current = buffer;
  }
  return current;
}

// Opens the index file's target; false with errno set when neither can be
// created. A directory of that name counts as a file that cannot be
// created.
bool open_target(const char* path, IndexTarget* target) {
  struct stat st;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  static constexpr char kSuffix[] = ".XXXXXX";
  // An index file that is a symbolic link is written where the link
  // leads, so that the link stays.
  path = follow_links(path, target->resolved, sizeof target->resolved);
  target->path = path;
  const std::size_t length = std::strlen(path);
  target->temporary = static_cast<char*>(std::malloc(length + sizeof kSuffix));
  if (target->temporary != nullptr) {
    std::memcpy(target->temporary, path, length);
    std::memcpy(target->temporary + length, kSuffix, sizeof kSuffix);
    target->fd = mkstemp(target->temporary);
    if (target->fd >= 0) {
      // mkstemp gives the owner alone access; the index gets what a file
      // that is simply created gets.
      const mode_t mask = umask(0);
      umask(mask);
      fchmod(target->fd, 0666 & ~mask);
      return true;
    }
    std::free(target->temporary);
    target->temporary = nullptr;
  }
  int fd;
  do {
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  target->fd = fd;
  return fd >= 0;
}

// Completes the index file: all of it reaches the disk before it
// takes the index file's name. Returns 0, or the error that kept it from
// being written, after which no part of it is left behind.
int close_target(IndexTarget* target, FdWriter* writer) {
  writer->flush();
  // A file system that cannot sync (EINVAL) keeps what was written.
  if (writer->error() == 0 && fsync(target->fd) != 0 && errno != EINVAL) {
    writer->fail(errno);
  }
  if (target->temporary == nullptr && writer->error() != 0) {
    // Written in place: an empty index gives the same answers as a
    // complete one, a cut one does not.
    if (ftruncate(target->fd, 0) != 0) writer->fail(errno);
  }
  if (close(target->fd) != 0 && errno != EINTR) writer->fail(errno);
  if (target->temporary != nullptr) {
    if (writer->error() == 0 && rename(target->temporary, target->path) != 0) {
      writer->fail(errno);
    }
    if (writer->error() != 0) unlink(target->temporary);
    std::free(target->temporary);
    target->temporary = nullptr;
  }
  target->fd = -1;
  return writer->error();
}

}  // namespace

int read_word_and_hex(ByteReader& in, ByteBuffer* word, std::uint64_t* number) {
  skip_space(in);
  if (in.peek() < 0) return 0;
  word->clear();
  bool held = true;
  bool cut = false;  // a NUL byte ends the word as stored
  for (;;) {
    std::size_t size;
    const unsigned char* bytes = in.buffered(&size);
    if (size == 0) break;
    std::size_t i = 0;
    while (i < size && !is_space_byte(bytes[i])) ++i;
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
  skip_space(in);
  bool any = false;
  std::uint64_t value = 0;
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
    any = any || i > 0;
    if (i < size || size == 0) break;
  }
  if (any) *number = value;
  return held ? 1 : -1;
}

int is_sampled(std::int64_t count, std::int16_t interval) {
  if (interval == 1) return 1;
  if (interval != 0 && count % interval == 1) return 1;
  return -1;
}

void write_index_line(std::string_view word, std::uint64_t offset,
                      FdWriter* out) {
  // The hexadecimal digits, lowest first, then written in reverse.
  char digits[16];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[offset & 0xF];
    offset >>= 4;
  } while (offset != 0);
  char line_end[18];
  std::size_t len = 0;
  line_end[len++] = ' ';
  while (n > 0) line_end[len++] = digits[--n];
  line_end[len++] = '\n';
  out->put(word);
  out->put(std::string_view(line_end, len));
}

bool build_index(const IndexParts& parts, const IndexOptions& options,
                 IndexReport* report) {
  report->built = true;
  IndexTarget target;
  if (!open_target(options.index_path, &target)) {
    report->index_unopened = true;
    report->index_errno = errno;
    if (!options.build_without_file) return false;
    report->index_unwritten = true;
  }
  FdWriter writer(target.fd);
  if (target.fd < 0) writer.fail(report->index_errno);

  DictStream& dict = parts.dict;
  WordTable& table = parts.table;
  const std::int16_t interval = parts.sample_interval;
  std::int64_t count = 0;
  std::uint64_t pos = 0;
  std::uint64_t line_feeds = 0;
  DictToken token;
  // The word before, for the order: its first bytes as a token keeps them.
  char previous[DictToken::kPrefixBytes];
  std::size_t previous_kept = 0;
  bool previous_cut = false;
  std::uint64_t previous_start = 0;
  std::uint64_t previous_size = 0;
  for (;;) {
    // The offset is taken in front of the white space before the word, so
    // that a read from it skips that white space and yields the word.
    const std::uint64_t offset = pos;
    if (!dict.next_token(&pos, &token, &line_feeds)) break;
    ++count;
    if (count > 1 && !report->out_of_order) {
      // The first bytes decide; where they tie, the whole words.
      const std::string_view kept =
          token.word.substr(0, DictToken::kPrefixBytes);
      int r = compare_words({previous, previous_kept}, kept);
      if (r == 0 &&
          (previous_cut || token.cut || kept.size() < token.word.size())) {
        r = compare_stored(dict, previous_start, previous_size, token.start,
                           token.word_size);
      }
      if (r > 0) {
        report->out_of_order = true;
        report->out_of_order_line = static_cast<std::int64_t>(line_feeds) + 1;
        report->word_offset = token.start;
        report->word_size = token.word_size;
        report->previous_offset = previous_start;
        report->previous_size = previous_size;
      }
    }
    if (is_sampled(count, interval) == 1) {
      // The line is written even when the table refuses the entry, so the
      // index file is always complete.
      int added;
      if (!token.cut) {
        write_index_line(token.word, offset, &writer);
        added = add_index_entry(table, token.word, offset);
      } else {
        // A word longer than the dictionary's window is read whole.
        char* whole = static_cast<char*>(
            std::malloc(static_cast<std::size_t>(token.word_size)));
        if (whole != nullptr &&
            dict.read_at(token.start, whole,
                         static_cast<std::size_t>(token.word_size)) ==
                token.word_size) {
          const std::string_view word(
              whole, static_cast<std::size_t>(token.word_size));
          write_index_line(word, offset, &writer);
          added = add_index_entry(table, word, offset);
        } else {
          // No memory for it: copied to the file piece by piece, and
          // refused as an entry whose copy cannot be had.
          char piece[4096];
          for (std::uint64_t done = 0; done < token.word_size;) {
            std::size_t n = sizeof piece;
            if (n > token.word_size - done) {
              n = static_cast<std::size_t>(token.word_size - done);
            }
            const std::size_t got = dict.read_at(token.start + done, piece, n);
            writer.put(std::string_view(piece, got));
            if (got < n) break;
            done += n;
          }
          // The line ends after the pieces as every index line does.
          write_index_line({}, offset, &writer);
          added = -1;
        }
        std::free(whole);
      }
      if (added == -1) ++report->build_refused;
    }
    if (!report->out_of_order) {
      previous_kept = token.word.size() < sizeof previous ? token.word.size()
                                                          : sizeof previous;
      std::memcpy(previous, token.word.data(), previous_kept);
      previous_cut = token.cut || previous_kept < token.word.size();
      previous_start = token.start;
      previous_size = token.word_size;
    }
  }
  if (target.fd >= 0) {
    const int error = close_target(&target, &writer);
    if (error != 0) {
      report->index_unwritten = true;
      report->index_errno = error;
    }
  }
  return true;
}

bool load_index(const IndexParts& parts, const IndexOptions& options,
                IndexReport* report) {
  *report = IndexReport();
  if (!parts.dict.open(options.dict_path)) {
    report->dict_unopened = true;
    report->dict_errno = errno;
    return false;
  }
  const int fd = open_input_file(options.index_path);
  if (fd < 0) return build_index(parts, options, report);
  ByteReader index_stream(fd);
  ByteBuffer word;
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
    while (p < end && (kClasses[*p] & kHex) != 0 &&
           value <= (~std::uint64_t{0} >> 4)) {
      value = (value << 4) | static_cast<std::uint64_t>(kHexValues[*p++]);
    }
    int read;
    std::string_view found;
    if (p < end && (kClasses[*p] & kHex) == 0 && first < last) {
      if (p > digits) offset = value;
      found = std::string_view(reinterpret_cast<const char*>(first),
                               static_cast<std::size_t>(word_end - first));
      index_stream.skip(static_cast<std::size_t>(p - bytes));
      read = 1;
    } else {
      read = read_word_and_hex(index_stream, &word, &offset);
      found = word.view();
    }
    if (read == 0) break;
    if (read < 0 || add_index_entry(parts.table, found, offset) == -1) {
      report->load_refused = 1;
      break;
    }
  }
  close(fd);
  return true;
}
