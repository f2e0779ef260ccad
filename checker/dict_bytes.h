// The stored bytes of the dictionary `dict`, open for the whole run.
//
// A regular file is mapped; a pipe, a device or a regular file whose size
// reads as 0 is read whole, up to kMaxStreamBytes. A file that
// cannot be mapped (the address space is short, for example) is read
// through a window of kWindowBytes that moves with the reads, so that any
// dictionary can be used in a few kilobytes. The readers of its tokens
// (checker/dict_tokens.h, checker/read_forward.h) scan the window.
//
// Offsets are positions in the stored bytes: a carriage return and line
// feed count two bytes, so an offset written to `dictdx` finds the same word
// again whatever the line ends of `dict` are.
#ifndef CHECKER_DICT_BYTES_H_
#define CHECKER_DICT_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "base/status.h"

class DictBytes {
 public:
  static constexpr std::size_t kWindowBytes = 16 * 1024;
  // The most bytes taken from a dictionary that is not a regular file
  // (a pipe, a device), which is held in memory: 128 MiB, more than a
  // hundred times a dictionary of every English word form. Past it the
  // dictionary is refused (EFBIG).
  static constexpr std::size_t kMaxStreamBytes = std::size_t{128} << 20;

  DictBytes() = default;
  ~DictBytes();
  DictBytes(const DictBytes&) = delete;
  DictBytes& operator=(const DictBytes&) = delete;

  // How a regular file is held: mapped when it can be (the programs'
  // way), or always through the window (for tests).
  enum class Mode { kMapped, kWindow };

  // The smallest window: more than a looked-up word and the byte after it.
  static constexpr std::size_t kMinWindowBytes = 64;

  // Opens the file `name` (a FIFO as open_stream_file opens it). Fails
  // when it cannot be opened or is a directory (EISDIR), or when a file
  // that is not regular cannot be held in memory (ENOMEM), is longer than
  // kMaxStreamBytes (EFBIG) or cannot be read to its end (read_error() is
  // then set too). A test may make the window smaller, down to
  // kMinWindowBytes, so that short files meet its edges.
  Status open(const char* name, Mode mode = Mode::kMapped,
              std::size_t window_bytes = kWindowBytes);
  // Uses a copy of `bytes` as the dictionary's contents (for tests and
  // tools). Returns false, with it empty, when no memory is left.
  bool assign(std::string_view bytes);
  // Reads `bytes` in place, as held whole: they must outlive the reads
  // (for a reader that holds them already, as dictsort does its input).
  // `may_hold_nul` is whether a NUL byte may stand in them; without it the
  // bytes are searched for one.
  void view(std::string_view bytes, bool may_hold_nul);
  void view(std::string_view bytes) {
    view(bytes, !bytes.empty() &&
                    std::memchr(bytes.data(), 0, bytes.size()) != nullptr);
  }

  std::uint64_t size() const { return size_; }

  // What kept the dictionary from being read on: a read that failed
  // (read_error(), its errno), or a mapped file cut short under the
  // mapping or a window read that found it shorter (changed()). From then
  // on it holds no bytes, and every answer read from it since the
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
  // Whether the bytes are read through the window.
  bool windowed() const { return fd_ >= 0; }
  // Whether a NUL byte may stand in the bytes (always true in the window).
  bool may_hold_nul() const { return may_hold_nul_; }
  // All the stored bytes when they are held whole (mapped or a
  // copy), for a reader that goes through them once; empty when they are
  // read through the window.
  std::string_view held_bytes() const {
    if (fd_ >= 0 || data_ == nullptr) return std::string_view();
    return std::string_view(data_, static_cast<std::size_t>(size_));
  }

  // The window on the stored bytes that the readers of tokens scan: the
  // bytes from window_start() on, window_size() of them, at
  // window_data(). Held whole, the window is all the bytes.
  const char* window_data() const { return data_; }
  std::uint64_t window_start() const { return base_; }
  std::size_t window_size() const { return length_; }
  // Whether `offset` lies in the window.
  bool in_window(std::uint64_t offset) const {
    return offset >= base_ && offset < base_ + length_;
  }
  // Makes the window start at `offset`. Returns false when nothing could
  // be read there (`offset` at or past the end, a read that failed or
  // found the file shorter: see intact()), and for bytes held whole, whose
  // window is all of them.
  bool load(std::uint64_t offset);
  // Copies at most `size` bytes from `offset` on into `buffer`; returns how
  // many there were.
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size);
  // Calls f(piece) with the `size` bytes from `offset` on, a piece of at
  // most kPieceBytes at a time, until f returns false or the bytes end:
  // for a word longer than a token keeps. Returns how many bytes f was
  // given.
  static constexpr std::size_t kPieceBytes = 1024;
  template <typename F>
  std::uint64_t for_each_piece(std::uint64_t offset, std::uint64_t size, F f) {
    char piece[kPieceBytes];
    std::uint64_t done = 0;
    while (done < size) {
      const std::size_t want = size - done < kPieceBytes
                                   ? static_cast<std::size_t>(size - done)
                                   : kPieceBytes;
      const std::size_t got = read_at(offset + done, piece, want);
      if (got == 0) break;
      done += got;
      if (!f(std::string_view(piece, got)) || got < want) break;
    }
    return done;
  }

 private:
  void release();
  // Marks the stream as read no further (see changed()).
  void stop(int error);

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

#endif  // CHECKER_DICT_BYTES_H_
