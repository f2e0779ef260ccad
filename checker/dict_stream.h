// The dictionary `dict`, open for the whole run, and the white-space-
// delimited word read over its stored bytes.
//
// A regular file is mapped; a pipe, a device or a regular file whose size
// reads as 0 is read whole, up to kMaxStreamBytes. A file that
// cannot be mapped (the address space is short, for example) is read
// through a window of kWindowBytes that moves with the reads, so that any
// dictionary can be used in a few kilobytes. Both ways share one read.
//
// Offsets are positions in the stored bytes: a carriage return and line
// feed count two bytes, so an offset written to `dictdx` finds the same word
// again whatever the line ends of `dict` are.
#ifndef CHECKER_DICT_STREAM_H_
#define CHECKER_DICT_STREAM_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "checker/checker_words.h"

// One white-space-delimited token of the dictionary.
struct DictToken {
  // The longest part of a token that a token held in the window keeps
  // when the token does not fit the window; more than any word that is
  // looked up, so that a comparison with such a word is decided in it.
  static constexpr std::size_t kPrefixBytes = 128;

  std::uint64_t start = 0;      // offset of its first byte
  std::uint64_t end = 0;        // offset of the byte after it
  std::uint64_t word_size = 0;  // its bytes up to a NUL byte: the word
  // The word (the bytes before a NUL byte), whole, or its first bytes when
  // `cut`: at least kPrefixBytes of them then. Valid until the next read.
  std::string_view word;
  bool cut = false;
  char prefix[kPrefixBytes];
};

class DictStream {
 public:
  static constexpr std::size_t kWindowBytes = 16 * 1024;
  // The most bytes taken from a dictionary that is not a regular file
  // (a pipe, a device), which is held in memory: 128 MiB, more than a
  // hundred times a dictionary of every English word form. Past it the
  // dictionary is refused (EFBIG).
  static constexpr std::size_t kMaxStreamBytes = std::size_t{128} << 20;

  DictStream() = default;
  ~DictStream();
  DictStream(const DictStream&) = delete;
  DictStream& operator=(const DictStream&) = delete;

  // How a regular file is held: mapped when it can be (the programs'
  // way), or always through the window (for tests).
  enum class Mode { kMapped, kWindow };

  // The smallest window: more than a looked-up word and the byte after it.
  static constexpr std::size_t kMinWindowBytes = 64;

  // Opens the file `name` (a FIFO as open_stream_file opens it).
  // Returns false, with errno set, when it cannot be opened or is a
  // directory (EISDIR), or when a file that is not regular cannot be held
  // in memory (ENOMEM), is longer than kMaxStreamBytes (EFBIG) or cannot
  // be read to its end (read_error() is then set too). A test may make the
  // window smaller, down to kMinWindowBytes, so that short files meet its
  // edges.
  bool open(const char* name, Mode mode = Mode::kMapped,
            std::size_t window_bytes = kWindowBytes);
  // Uses a copy of `bytes` as the dictionary's contents (for tests and
  // tools). Returns false, with the stream empty, when no memory is left.
  bool assign(std::string_view bytes);

  std::uint64_t size() const { return size_; }

  // What kept the dictionary from being read on: a read that failed
  // (read_error(), its errno), or a mapped file cut short under the
  // mapping or a window read that found it shorter (changed()). From then
  // on the stream holds no bytes, and every answer read from it since the
  // last check is to be dropped. A file replaced by another (a rename over
  // it) is read on as it was when it was opened.
  int read_error() const { return read_error_; }
  bool changed() const { return changed_; }
  bool intact() const { return read_error_ == 0 && !changed_; }

  // Calls fn(context) with the reads of the mapped bytes guarded: a fault
  // there (the file cut short under the mapping) ends the call at once and
  // returns false, with changed() or read_error() set. What fn had left
  // half done is abandoned, so every object whose destructor must run
  // lives outside it. Returns true when fn returned.
  bool guarded(void (*fn)(void*), void* context);
  template <typename Fn>
  bool guard(Fn&& fn) {
    using Call = std::remove_reference_t<Fn>;
    return guarded([](void* f) { (*static_cast<Call*>(f))(); }, &fn);
  }
  // Whether the dictionary is a regular file (mapped or windowed), whose
  // bytes stay where they are from run to run, unlike those of a pipe.
  bool regular() const { return regular_; }
  // Whether the stream is read through the window.
  bool windowed() const { return fd_ >= 0; }
  // Whether a NUL byte may stand in the bytes (always true in the window).
  bool may_hold_nul() const { return may_hold_nul_; }
  // All the stored bytes when the stream holds them whole (mapped or a
  // copy), for a reader that goes through them once; empty when they are
  // read through the window.
  std::string_view held_bytes() const {
    if (fd_ >= 0 || data_ == nullptr) return std::string_view();
    return std::string_view(data_, static_cast<std::size_t>(size_));
  }

  // The white-space-delimited word read: skips white space from `*pos`,
  // then takes the bytes up to the next white-space byte or the end.
  // `*pos` is left on the byte that ended the token. Returns false, with
  // `*pos` at the end, when the bytes end before a token begins. Adds the
  // line feeds skipped to `*line_feeds` when it is given.
  bool next_token(std::uint64_t* pos, DictToken* token,
                  std::uint64_t* line_feeds = nullptr);
  // The read forward of a lookup: from `pos`, reads dictionary words until
  // one compares equal to the word (1) or sorts after it, or the
  // dictionary ends (-1); the words compare as compare_words does, with a
  // NUL byte ending a dictionary word. `folded` is the word with A-Z folded
  // to a-z, `size` its length. Compares each word while it scans it.
  // REQUIRES: size <= kMaxReadForward.
  static constexpr std::size_t kMaxReadForward = 60;
  static_assert(kMaxReadForward + 1 < kMinWindowBytes);
  int read_forward(std::uint64_t pos, const unsigned char* folded,
                   std::size_t size);
  // Whether `offset` is not inside a token (it is 0, or has a white-space
  // byte at it or just before it) and the word read from it (up to a NUL
  // byte) compares equal to `word`, as an index line must name it (an
  // empty word: the token begins with a NUL byte).
  // `readable` bytes may be read from word.data() on (at least its size).
  bool names_word_at(std::uint64_t offset, std::string_view word,
                     std::size_t readable) {
    if (fd_ >= 0 || offset >= size_) return names_word_slowly(offset, word);
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(data_) + offset;
    std::size_t left = static_cast<std::size_t>(size_ - offset);
    if (kSpaceBytes[*p]) {
      std::size_t skipped = 1;
      while (skipped < left && kSpaceBytes[p[skipped]]) ++skipped;
      p += skipped;
      left -= skipped;
    } else if (offset > 0 && !kSpaceBytes[p[-1]]) {
      return false;
    }
    const std::size_t n = word.size();
    // An empty word names a token that begins with a NUL byte.
    if (n == 0) return left > 0 && *p == 0;
    if (left < n) return false;
    const auto* w = reinterpret_cast<const unsigned char*>(word.data());
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Eight bytes at a time, as far as eight can be read on both sides;
      // the last group masked to the word's end.
      const std::size_t most = left < readable ? left : readable;
      while (i + 8 <= most) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, w + i, 8);
        const std::size_t rest = n - i;
        const std::uint64_t mask = rest >= 8
                                       ? ~std::uint64_t{0}
                                       : ~std::uint64_t{0} >> (64 - 8 * rest);
        // The bytes as stored first: an index written by the checker
        // holds them so; folding is for one edited by hand.
        if (((x ^ y) & mask) != 0) [[unlikely]] {
          if (((fold_eight_bytes(x) ^ fold_eight_bytes(y)) & mask) != 0) {
            return false;
          }
        }
        if (rest <= 8) return left == n || kSpaceBytes[p[n]] || p[n] == 0;
        i += 8;
      }
    }
    for (; i < n; ++i) {
      if (fold_byte(p[i]) != fold_byte(w[i])) return false;
    }
    return left == n || kSpaceBytes[p[n]] || p[n] == 0;
  }
  // Copies at most `size` bytes from `offset` on into `buffer`; returns how
  // many there were.
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size);

 private:
  void release();
  // Marks the stream as read no further (see changed()).
  void stop(int error);
  // names_word_at through the window.
  bool names_word_slowly(std::uint64_t offset, std::string_view word);
  // Makes the window start at `offset` (a no-op for bytes held whole).
  // Returns false when nothing could be read there.
  bool load(std::uint64_t offset);

  const char* data_ = nullptr;  // the window's bytes: bytes base_ on
  std::uint64_t base_ = 0;
  std::size_t length_ = 0;  // bytes in the window
  std::uint64_t size_ = 0;  // bytes of the dictionary
  bool may_hold_nul_ = false;
  bool regular_ = false;
  int read_error_ = 0;
  bool changed_ = false;
  int map_fd_ = -1;      // the mapped file, open to tell a cut from an error
  void* map_ = nullptr;  // set when data_ is a mapping of mapped_size_
  std::size_t mapped_size_ = 0;
  char* owned_ = nullptr;  // set when data_ is a heap copy
  int fd_ = -1;            // set when reading through the window
  std::size_t window_bytes_ = kWindowBytes;  // of window_ in use
  // The window's bytes, on the heap (so that no program needs a large
  // stack), or the smallest window where the heap has none.
  char* window_ = nullptr;
  char small_window_[kMinWindowBytes];
};

#endif  // CHECKER_DICT_STREAM_H_
