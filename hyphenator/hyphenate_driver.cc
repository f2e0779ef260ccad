#include "hyphenator/hyphenate_driver.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hyphenator/block_scan.h"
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
// Bytes after a token that are read with it: a token is prepared eight
// bytes at a time.
constexpr std::size_t kInSlack = 8;
// Bytes after the input block's bytes: room for classing its last bytes a
// whole chunk at a time, and for reading its last token eight bytes at a
// time.
constexpr std::size_t kScanSlack = kChunk;
// The chunks of one block, and one more that stays empty, so that a chunk's
// masks may look at the next chunk's.
constexpr std::size_t kMaskCount = kBlockSize / kChunk + 2;
// Bytes that copy_pieces may write beyond the bytes it copies.
constexpr std::size_t kCopyOverrun = 15;
// Copies of up to this many bytes are made by copy_pieces, longer ones by
// memcpy.
constexpr std::size_t kShortCopy = 64;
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

// The masks of a scanned region: bit i % 64 of masks[i / 64] stands for
// the region's byte i.

// The mask of the bits from `from` up to the end of their chunk, when
// `from` lies in chunk k; all of them for a later chunk.
std::uint64_t bits_from(std::size_t k, std::size_t from) {
  if (from <= k * kChunk) return ~std::uint64_t{0};
  if (from >= (k + 1) * kChunk) return 0;
  return ~std::uint64_t{0} << (from % kChunk);
}

// The mask of the bits of chunk k below `to`.
std::uint64_t bits_below(std::size_t k, std::size_t to) {
  if (to >= (k + 1) * kChunk) return ~std::uint64_t{0};
  if (to <= k * kChunk) return 0;
  return (std::uint64_t{1} << (to % kChunk)) - 1;
}

// The greatest i < at whose bit is set, or SIZE_MAX when there is none.
std::size_t previous_bit(const std::uint64_t* masks, std::size_t at) {
  std::size_t k = at / kChunk;
  std::uint64_t bits = masks[k] & bits_below(k, at);
  while (bits == 0) {
    if (k == 0) return SIZE_MAX;
    bits = masks[--k];
  }
  return k * kChunk + (kChunk - 1) -
         static_cast<std::size_t>(std::countl_zero(bits));
}

// The least i >= at whose bit is set. REQUIRES: there is one.
std::size_t next_bit(const std::uint64_t* masks, std::size_t at) {
  std::size_t k = at / kChunk;
  std::uint64_t bits = masks[k] & bits_from(k, at);
  while (bits == 0) bits = masks[++k];
  return k * kChunk + static_cast<std::size_t>(std::countr_zero(bits));
}

// Whether every bit from `from` to `to` - 1 is set.
bool all_bits(const std::uint64_t* masks, std::size_t from, std::size_t to) {
  for (std::size_t k = from / kChunk; k * kChunk < to; ++k) {
    const std::uint64_t want = bits_from(k, from) & bits_below(k, to);
    if ((masks[k] & want) != want) return false;
  }
  return true;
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
    std::free(white_);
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
  // Appends `count` bytes, at most kBlockSize, to the output block, and
  // writes the block out once it holds kBlockSize bytes or more.
  bool put(const char* bytes, std::size_t count);
  // Hyphenates the `size` bytes at `region`, which begin at the start of
  // the input or after white space, a zero byte or a token written: every
  // token that ends in them is written, and the bytes after the last white
  // space, a token that may go on in the next block, are kept in
  // `pending_`. `skipping` is set when the region ends inside the line of
  // a zero byte. The region is rewritten in place (scan_chunk).
  bool scan_region(char* region, std::size_t size, bool& skipping);
  // Turns the line of each zero byte of the region, from the zero byte up
  // to its line feed, into blanks: a zero byte ends the text of its line.
  void blank_zero_lines(char* region, std::size_t size, bool& skipping);
  // Writes the tokens of the first `size` bytes of a scanned region, whose
  // last byte is white space.
  bool write_region(const char* region, std::size_t size);
  // Writes the bytes from `from` to `to` - 1 of a scanned region, less
  // each white byte that follows white space (or the region's start).
  bool put_spaced(const char* region, std::size_t from, std::size_t to);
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
  char* in_ = nullptr;   // kBlockSize + kScanSlack bytes
  char* out_ = nullptr;  // kOutCapacity + kCopyOverrun bytes
  std::size_t used_ = 0;
  // The masks of the region being scanned, kMaskCount each, in one
  // allocation.
  std::uint64_t* white_ = nullptr;
  std::uint64_t* letters_ = nullptr;
  // The white bytes that follow white space, which are not written.
  std::uint64_t* dropped_ = nullptr;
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

bool Stream::put(const char* bytes, std::size_t count) {
  // used_ stays below kBlockSize between calls, so the bytes fit, and the
  // block has kCopyOverrun bytes of room after its capacity.
  if (count <= kShortCopy) {
    copy_pieces(out_ + used_, bytes, count);
  } else {
    std::memcpy(out_ + used_, bytes, count);
  }
  used_ += count;
  return used_ < kBlockSize || flush();
}

bool Stream::put_spaced(const char* region, std::size_t from, std::size_t to) {
  if (from >= to) return true;
  std::size_t run = from;
  const std::size_t last = (to - 1) / kChunk;
  for (std::size_t k = from / kChunk; k <= last; ++k) {
    if (dropped_[k] == 0) continue;
    std::uint64_t dropped =
        dropped_[k] & bits_from(k, from) & bits_below(k, to);
    for (; dropped != 0; dropped &= dropped - 1) {
      const std::size_t at =
          k * kChunk + static_cast<std::size_t>(std::countr_zero(dropped));
      if (at > run && !put(region + run, at - run)) return false;
      run = at + 1;
    }
  }
  return run >= to || put(region + run, to - run);
}

void Stream::blank_zero_lines(char* region, std::size_t size, bool& skipping) {
  for (char* zero = static_cast<char*>(std::memchr(region, 0, size));
       zero != nullptr;) {
    const std::size_t left = size - static_cast<std::size_t>(zero - region);
    char* feed = static_cast<char*>(std::memchr(zero, '\n', left));
    char* const stop = feed == nullptr ? region + size : feed;
    std::memset(zero, ' ', static_cast<std::size_t>(stop - zero));
    if (feed == nullptr) {
      skipping = true;
      return;
    }
    zero = static_cast<char*>(
        std::memchr(feed, 0, size - static_cast<std::size_t>(feed - region)));
  }
}

bool Stream::scan_region(char* region, std::size_t size, bool& skipping) {
  blank_zero_lines(region, size, skipping);
  const std::size_t chunks = (size + kChunk - 1) / kChunk;
  std::uint64_t white_before = 1;  // the region's start counts as white
  for (std::size_t k = 0; k < chunks; ++k) {
    const ChunkMasks m = scan_chunk(region + k * kChunk);
    const std::uint64_t valid = bits_below(k, size);
    const std::uint64_t white = m.white & valid;
    white_[k] = white;
    letters_[k] = m.letters & valid;
    dropped_[k] = white & ((white << 1) | white_before);
    white_before = white >> (kChunk - 1);
  }
  white_[chunks] = 0;
  letters_[chunks] = 0;
  const std::size_t last_white = previous_bit(white_, size);
  const std::size_t tokens_end = last_white == SIZE_MAX ? 0 : last_white + 1;
  if (tokens_end > 0 && !write_region(region, tokens_end)) return false;
  if (tokens_end < size &&
      !pending_.append(region + tokens_end, size - tokens_end)) {
    return fail_memory(size - tokens_end);
  }
  return true;
}

bool Stream::write_region(const char* region, std::size_t size) {
  // Only a word is written by its own code: a token of kMinWordLetters or
  // more letters and nothing else. Every other token is written as the
  // region holds it, lowered, its white byte the line feed that ends it,
  // in one copy with the tokens around it. A word has a run of
  // kMinWordLetters letters, which `runs` finds for a whole chunk at once.
  static_assert(kMinWordLetters == 5);
  std::size_t from = 0;    // the next byte of the region to write
  std::size_t resume = 0;  // where the next word may begin
  const std::size_t chunks = (size + kChunk - 1) / kChunk;
  for (std::size_t k = 0; k < chunks; ++k) {
    const std::uint64_t l = letters_[k];
    const std::uint64_t next = letters_[k + 1];
    std::uint64_t runs = l & (l >> 1 | next << 63) & (l >> 2 | next << 62) &
                         (l >> 3 | next << 61) & (l >> 4 | next << 60);
    runs &= bits_from(k, resume) & bits_below(k, size);
    const std::uint64_t w = white_[k];
    while (runs != 0) {
      const int bit = std::countr_zero(runs);
      const std::size_t at = k * kChunk + static_cast<std::size_t>(bit);
      // The word's bounds, from this chunk's masks when it lies in it.
      const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
      const std::uint64_t white_before = w & below;
      const std::uint64_t white_after = w & ~below;
      std::size_t start;
      if (white_before != 0) {
        start = k * kChunk + kChunk -
                static_cast<std::size_t>(std::countl_zero(white_before));
      } else {
        const std::size_t before = previous_bit(white_, at);
        start = before == SIZE_MAX ? 0 : before + 1;
      }
      const std::size_t end =
          white_after != 0
              ? k * kChunk +
                    static_cast<std::size_t>(std::countr_zero(white_after))
              : next_bit(white_, at);
      bool word;
      if (start >= k * kChunk && end < (k + 1) * kChunk) {
        const std::uint64_t span = bits_below(k, end) & ~bits_below(k, start);
        word = (l & span) == span;
      } else {
        word = all_bits(letters_, start, end);
      }
      if (word) {
        if (!put_spaced(region, from, start)) return false;
        word_.prepare_lowered_word(region + start, end - start);
        if (!write_prepared()) return false;
        from = end + 1;  // its white byte became the line feed written
      }
      resume = end;
      runs &= bits_from(k, resume);
    }
  }
  return put_spaced(region, from, size);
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
  in_ = static_cast<char*>(std::malloc(kBlockSize + kScanSlack));
  out_ = static_cast<char*>(std::malloc(kOutCapacity + kCopyOverrun));
  white_ = static_cast<std::uint64_t*>(
      std::malloc(3 * kMaskCount * sizeof(std::uint64_t)));
  // A token that lies in one block is prepared where it lies, with room
  // for the longest one made once.
  if (in_ == nullptr || out_ == nullptr || white_ == nullptr ||
      !word_.reserve(kBlockSize)) {
    failure_ = Failure::kMemory;
    return finish();
  }
  letters_ = white_ + kMaskCount;
  dropped_ = letters_ + kMaskCount;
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
    char* p = in_;
    char* const end = p + n;
    std::memset(end, 0, kScanSlack);
    if (skipping) {
      void* feed = std::memchr(p, '\n', n);
      if (feed == nullptr) continue;
      p = static_cast<char*>(feed) + 1;
      skipping = false;
    } else if (!pending_.empty()) {  // the rest of the token goes on here
      char* q = p;
      while (q != end && (byte_class(*q) & (kWhiteClass | kZeroClass)) == 0) {
        ++q;
      }
      if (!pending_.append(p, static_cast<std::size_t>(q - p))) {
        fail_memory(pending_.size() + static_cast<std::size_t>(q - p));
        return finish();
      }
      if (q == end) continue;
      if (!write_token(pending_.view(), true)) return finish();
      pending_.clear();
      p = q;  // its white byte or zero byte, which the region then drops
    }
    if (p != end &&
        !scan_region(p, static_cast<std::size_t>(end - p), skipping)) {
      return finish();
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
