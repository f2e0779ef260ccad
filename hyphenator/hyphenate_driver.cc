#include "hyphenator/hyphenate_driver.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hyphenator/split_stem.h"
#include "hyphenator/suffix_rules.h"

#ifndef SPELLTOOLS_VERSION
#define SPELLTOOLS_VERSION "unknown"
#endif

namespace {

constexpr char kHelp[] =
    "Usage: hyphenate [--help | --version]\n"
    "Write every white-space-separated token of standard input on a line of\n"
    "its own to standard output, in lower case, with '-' at each point where\n"
    "a word of five or more ASCII letters and nothing else may be broken.\n"
    "\n"
    "  --help     display this help and exit\n"
    "  --version  output version information and exit\n"
    "\n"
    "Either is read only as the one argument; other arguments are ignored.\n"
    "\n"
    "Exit status: 0 when all input was read and all output written; 1, after\n"
    "one line on standard error, when the input cannot be read, the output\n"
    "cannot be written or a token does not fit in the memory left.\n";

constexpr char kVersion[] = "hyphenate (spelltools) " SPELLTOOLS_VERSION "\n";

// Input is read and output written in blocks of this many bytes.
constexpr std::size_t kBlockSize = 64 * 1024;
// Bytes after the input block's bytes: the zero byte that stops the
// scanners and room for reading the last token eight bytes at a time.
constexpr std::size_t kInSlack = 8;
// Bytes that copy_pieces may write beyond the bytes it copies.
constexpr std::size_t kCopyOverrun = 15;
// The output block holds lines up to kBlockSize bytes and is then written;
// a line is written into it in place when it fits the room behind them.
constexpr std::size_t kOutCapacity = 2 * kBlockSize;

// Copies `count` bytes from `from` to `to`, sixteen at once and then eight
// at a time, reading and writing up to kCopyOverrun bytes beyond them. Most
// pieces between hyphens take the first step only.
void copy_pieces(char* to, const char* from, std::size_t count) {
  std::uint64_t first;
  std::uint64_t second;
  std::memcpy(&first, from, 8);
  std::memcpy(&second, from + 8, 8);
  std::memcpy(to, &first, 8);
  std::memcpy(to + 8, &second, 8);
  for (std::size_t i = 16; i < count; i += 8) {
    std::memcpy(&first, from + i, 8);
    std::memcpy(to + i, &first, 8);
  }
}

// The ReadFunction of a file descriptor, `*context`: one read, tried again
// when a signal interrupts it, and after waiting for input when the
// descriptor does not block (a terminal or pipe left so by another
// program), so that only a real failure is an error.
long read_fd(void* context, unsigned char* buffer, std::size_t size) {
  const int fd = *static_cast<const int*>(context);
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd wait = {fd, POLLIN, 0};
      if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return -1;
  }
}

// Writes all of `size` bytes to `fd`. Returns false, with errno set, when
// they cannot all be written.
bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes one line to `fd`: "hyphenate: " and the formatted message.
[[gnu::format(printf, 2, 3)]] void report(int fd, const char* format, ...) {
  char line[256] = "hyphenate: ";
  const std::size_t prefix = std::strlen(line);
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + prefix, sizeof line - prefix - 1, format, args);
  va_end(args);
  std::size_t size = std::strlen(line);
  line[size++] = '\n';
  write_all(fd, line, size);
}

// A token that runs across the end of an input block, collected. Grows to
// the longest such token; kInSlack bytes after it may be read.
class TokenBuffer {
 public:
  TokenBuffer() = default;
  ~TokenBuffer() { std::free(bytes_); }
  TokenBuffer(const TokenBuffer&) = delete;
  TokenBuffer& operator=(const TokenBuffer&) = delete;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {bytes_, size_}; }
  void clear() { size_ = 0; }
  // Returns false, keeping what is held, when memory runs short.
  bool append(const char* bytes, std::size_t count) {
    if (count == 0) return true;
    if (count > SIZE_MAX - kInSlack - size_) return false;
    const std::size_t need = size_ + count + kInSlack;
    if (need > capacity_) {
      std::size_t want = capacity_ < kBlockSize ? kBlockSize : capacity_;
      while (want < need) want = want > SIZE_MAX / 2 ? need : want * 2;
      void* grown = std::realloc(bytes_, want);
      if (grown == nullptr) return false;
      bytes_ = static_cast<char*>(grown);
      capacity_ = want;
    }
    std::memcpy(bytes_ + size_, bytes, count);
    size_ += count;
    return true;
  }

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// One run of hyphenate_stream: the blocks, the word state and what went
// wrong, if anything.
class Stream {
 public:
  Stream(int out_fd, int err_fd) : out_fd_(out_fd), err_fd_(err_fd) {}
  ~Stream() {
    std::free(in_);
    std::free(out_);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int run(ReadFunction read, void* context);

 private:
  enum class Failure { kNone, kRead, kWrite, kMemory };

  // Writes the output line of `token`. When `readable`, at least 7 bytes
  // after the token may be read. Returns false after a failure.
  bool write_token(std::string_view token, bool readable);
  // Writes the output line of the token prepared in word_.
  bool write_prepared();
  // write_prepared for a line that does not fit the room left in the
  // output block: writes the block out first, and a line longer than the
  // block piece by piece.
  [[gnu::noinline]] bool write_long_line();
  // Appends `count` bytes to the output block, writing it out when full.
  bool append(const char* bytes, std::size_t count);
  bool flush();
  bool fail_memory(std::size_t token_size) {
    failure_ = Failure::kMemory;
    failed_size_ = token_size;
    return false;
  }
  // Ends the run: writes what is left and reports a failure.
  int finish();

  const int out_fd_;
  const int err_fd_;
  char* in_ = nullptr;   // kBlockSize + kInSlack bytes
  char* out_ = nullptr;  // kOutCapacity bytes
  std::size_t used_ = 0;
  TokenBuffer pending_;
  PreparedWord word_;
  WordSpan span_;
  HyphenList list_;
  Failure failure_ = Failure::kNone;
  int read_errno_ = 0;
  int write_errno_ = 0;
  std::size_t failed_size_ = 0;
};

bool Stream::flush() {
  if (!write_all(out_fd_, out_, used_)) {
    failure_ = Failure::kWrite;
    write_errno_ = errno;
    return false;
  }
  used_ = 0;
  return true;
}

bool Stream::append(const char* bytes, std::size_t count) {
  while (count > 0) {
    const std::size_t n =
        count < kOutCapacity - used_ ? count : kOutCapacity - used_;
    std::memcpy(out_ + used_, bytes, n);
    used_ += n;
    bytes += n;
    count -= n;
    if (used_ == kOutCapacity && !flush()) return false;
  }
  return true;
}

bool Stream::write_token(std::string_view token, bool readable) {
  if (!word_.prepare(token, readable)) return fail_memory(token.size());
  return write_prepared();
}

bool Stream::write_prepared() {
  const std::size_t n = word_.size();
  // The longest line: the token, a hyphen between each two of its bytes and
  // the line feed; copy_pieces may write beyond it.
  if (2 * n + kCopyOverrun > kOutCapacity - used_) return write_long_line();
  const bool hyphenated = word_.is_word();
  if (hyphenated) {
    if (!list_.reset(n)) return fail_memory(n);
    find_hyphens(word_, span_, list_);
  }
  // The lowered token in pieces between its hyphens, in place.
  const char* w = word_.letters();
  char* o = out_ + used_;
  std::size_t from = 0;
  if (hyphenated) {
    const std::uint64_t* blocks = list_.blocks();
    for (std::size_t b = 0; b < list_.block_count(); ++b) {
      for (std::uint64_t bits = blocks[b]; bits != 0; bits &= bits - 1) {
        const std::size_t to =
            b * kBlockBits + static_cast<std::size_t>(std::countr_zero(bits));
        copy_pieces(o, w + from, to - from);
        o += to - from;
        *o++ = '-';
        from = to;
      }
    }
  }
  copy_pieces(o, w + from, n - from);
  o += n - from;
  *o++ = '\n';
  used_ = static_cast<std::size_t>(o - out_);
  return used_ < kBlockSize || flush();
}

bool Stream::write_long_line() {
  if (!flush()) return false;
  const std::size_t n = word_.size();
  if (2 * n + kCopyOverrun <= kOutCapacity) return write_prepared();
  // A line longer than the block: written piece by piece.
  const bool hyphenated = word_.is_word();
  if (hyphenated) {
    if (!list_.reset(n)) return fail_memory(n);
    find_hyphens(word_, span_, list_);
  }
  const char* w = word_.letters();
  std::size_t from = 0;
  bool ok = true;
  if (hyphenated) {
    list_.for_each([&](Position position) {
      const auto to = static_cast<std::size_t>(position);
      ok = ok && append(w + from, to - from) && append("-", 1);
      from = to;
    });
  }
  return ok && append(w + from, n - from) && append("\n", 1);
}

int Stream::finish() {
  if (failure_ != Failure::kWrite) {
    // What came before a read error or a token that could not be held is
    // kept; a failure to write it is told instead.
    flush();
  }
  switch (failure_) {
    case Failure::kNone:
      return 0;
    case Failure::kRead:
      report(err_fd_, "read error: %s", std::strerror(read_errno_));
      return 1;
    case Failure::kWrite:
      report(err_fd_, "write error: %s", std::strerror(write_errno_));
      return 1;
    case Failure::kMemory:
      if (failed_size_ == 0) {
        report(err_fd_, "out of memory");
      } else {
        report(err_fd_, "out of memory for a token of %zu bytes or more",
               failed_size_);
      }
      return 1;
  }
  return 1;
}

int Stream::run(ReadFunction read, void* context) {
  // The input is scanned block by block without collecting whole lines: a
  // token lying inside one block is handled where it lies, and only a token
  // that runs across the end of a block is copied, into `pending_`. So the
  // memory used is bounded by the longest token, however long a line is.
  // A zero byte after the block's bytes stops both scanning loops there, so
  // they test for the block's end only when they stop.
  in_ = static_cast<char*>(std::malloc(kBlockSize + kInSlack));
  out_ = static_cast<char*>(std::malloc(kOutCapacity));
  // A token that lies in one block is prepared where it lies, with room
  // for the longest one made once.
  if (in_ == nullptr || out_ == nullptr || !word_.reserve(kBlockSize)) {
    failure_ = Failure::kMemory;
    return finish();
  }
  bool skipping = false;  // after a zero byte, up to the next line feed
  for (;;) {
    const long got =
        read(context, reinterpret_cast<unsigned char*>(in_), kBlockSize);
    if (got < 0) {
      // The input ends here; what was read before is written, then the
      // error told.
      failure_ = Failure::kRead;
      read_errno_ = errno;
      break;
    }
    if (got == 0) break;
    const auto n = static_cast<std::size_t>(got);
    const char* p = in_;
    const char* const end = p + n;
    std::memset(in_ + n, 0, kInSlack);
    if (skipping) {
      const void* feed = std::memchr(p, '\n', n);
      if (feed == nullptr) continue;
      p = static_cast<const char*>(feed) + 1;
      skipping = false;
    } else if (!pending_.empty()) {  // the rest of the token goes on here
      const char* q = p;
      while ((byte_class(*q) & (kWhiteClass | kZeroClass)) == 0) ++q;
      if (!pending_.append(p, static_cast<std::size_t>(q - p))) {
        fail_memory(pending_.size() + static_cast<std::size_t>(q - p));
        return finish();
      }
      if (q == end) continue;
      if (!write_token(pending_.view(), true)) return finish();
      pending_.clear();
      p = q;
    }
    for (;;) {
      while ((byte_class(*p) & kWhiteClass) != 0) ++p;
      if (*p == '\0') {
        if (p == end) break;
        // A zero byte ends its line.
        const void* feed =
            std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (feed == nullptr) {
          skipping = true;
          break;
        }
        p = static_cast<const char*>(feed) + 1;
        continue;
      }
      // The token is prepared as it is scanned, up to the white space or
      // zero byte that ends it.
      const char* start = p;
      const std::size_t size = word_.prepare_token(start);
      p = start + size;
      if (p == end) {  // the token may go on in the next block
        if (!pending_.append(start, size)) {
          fail_memory(size);
          return finish();
        }
        break;
      }
      if (!write_prepared()) return finish();
    }
  }
  // A token at the end of the input, or cut by a read error, is written;
  // a failure to write it takes the place of the read error.
  if (!pending_.empty()) write_token(pending_.view(), true);
  return finish();
}

}  // namespace

void find_hyphens(const PreparedWord& word, WordSpan& span, HyphenList& list) {
  if (!word.is_word()) return;
  span.first = 0;
  span.last = word.last();
  span.stem_end = span.last;
  strip_suffixes(word, span, list);
  split_stem(word, span, list);
}

bool find_hyphens(std::string_view token, PreparedWord& word, WordSpan& span,
                  HyphenList& list) {
  if (!word.prepare(token) || !list.reset(token.size())) return false;
  find_hyphens(word, span, list);
  return true;
}

int hyphenate_stream(ReadFunction read, void* context, int out_fd, int err_fd) {
  Stream stream(out_fd, err_fd);
  return stream.run(read, context);
}

int hyphenate_stream(int in_fd, int out_fd, int err_fd) {
  return hyphenate_stream(read_fd, &in_fd, out_fd, err_fd);
}

int run_hyphenate(int argc, const char* const* argv, int in_fd, int out_fd,
                  int err_fd) {
  const char* text = nullptr;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) text = kHelp;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) text = kVersion;
  if (text == nullptr) return hyphenate_stream(in_fd, out_fd, err_fd);
  if (!write_all(out_fd, text, std::strlen(text))) {
    report(err_fd, "write error: %s", std::strerror(errno));
    return 1;
  }
  return 0;
}
