// Buffered byte-at-a-time reading of a file descriptor, and opening of the
// checker's input files. Files are read as their stored bytes: no byte has
// a meaning of its own here (0x1A included).
#ifndef CHECKER_BYTE_READER_H_
#define CHECKER_BYTE_READER_H_

#include <cstddef>

// Opens `name` for reading. Returns the descriptor, or -1 when the file
// cannot be opened or is a directory (a directory has no bytes to read, so
// it counts as a file that cannot be opened). Pipes and devices are opened
// like any file.
int open_input_file(const char* name);

class ByteReader {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // Reads `fd`, which stays owned by the caller.
  explicit ByteReader(int fd) : fd_(fd) {}
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // Next byte as 0..255, or -1 at the end of the input. A read error counts
  // as the end of the input.
  int get() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_++];
  }
  // The byte that get() would return next, without taking it.
  int peek() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_];
  }
  // The bytes that get() would return next, as many as are buffered (at
  // least one unless the input is at its end), without taking them: sets
  // *size to their number, 0 at the end of the input.
  const unsigned char* buffered(std::size_t* size) {
    if (pos_ == len_ && !fill()) {
      *size = 0;
      return buf_;
    }
    *size = len_ - pos_;
    return buf_ + pos_;
  }
  // Takes `n` of the buffered bytes.
  // REQUIRES: n is at most the size that buffered() gave.
  void skip(std::size_t n) { pos_ += n; }

 private:
  bool fill();

  int fd_;
  bool at_end_ = false;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  unsigned char buf_[kBufferSize];
};

#endif  // CHECKER_BYTE_READER_H_
