// The dictionary `dict`, open for the whole run, and the white-space-
// delimited word read over its stored bytes.
//
// A regular file is mapped; a pipe or a device is read whole. A file that
// cannot be mapped (the address space is short, for example) is read
// through a window of kWindowBytes that moves with the reads, so that any
// dictionary can be used in a few kilobytes. Both ways share one read.
//
// Offsets are positions in the stored bytes: a carriage return and line
// feed count two bytes, so an offset written to `dictdx` finds the same word
// again whatever the line ends of `dict` are.
#ifndef CHECKER_DICT_STREAM_H_
#define CHECKER_DICT_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker_words.h"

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

  DictStream() = default;
  ~DictStream();
  DictStream(const DictStream&) = delete;
  DictStream& operator=(const DictStream&) = delete;

  // How a regular file is held: mapped when it can be (the programs'
  // way), or always through the window (for tests).
  enum class Mode { kMapped, kWindow };

  // The smallest window: more than a looked-up word and the byte after it.
  static constexpr std::size_t kMinWindowBytes = 64;

  // Opens the file `name`. Returns false, with errno set, when it cannot be
  // opened or is a directory (EISDIR), or when a file that is not regular
  // cannot be held in memory (ENOMEM). A test may make the window smaller,
  // down to kMinWindowBytes, so that short files meet its edges.
  bool open(const char* name, Mode mode = Mode::kMapped,
            std::size_t window_bytes = kWindowBytes);
  // Uses a copy of `bytes` as the dictionary's contents (for tests and
  // tools). Returns false, with the stream empty, when no memory is left.
  bool assign(std::string_view bytes);

  std::uint64_t size() const { return size_; }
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
  // Copies at most `size` bytes from `offset` on into `buffer`; returns how
  // many there were.
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size);

 private:
  void release();
  // Makes the window start at `offset` (a no-op for bytes held whole).
  // Returns false when nothing could be read there.
  bool load(std::uint64_t offset);

  const char* data_ = nullptr;  // the window's bytes: bytes base_ on
  std::uint64_t base_ = 0;
  std::size_t length_ = 0;  // bytes in the window
  std::uint64_t size_ = 0;  // bytes of the dictionary
  bool may_hold_nul_ = false;
  void* map_ = nullptr;    // set when data_ is a mapping of size_ bytes
  char* owned_ = nullptr;  // set when data_ is a heap copy
  int fd_ = -1;            // set when reading through the window
  std::size_t window_bytes_ = kWindowBytes;  // of window_ in use
  char window_[kWindowBytes];
};

#endif  // CHECKER_DICT_STREAM_H_
