// Buffered byte-at-a-time reading of a file descriptor or of any source of
// bytes, and opening of the checker's input files. Files are read as their
// stored bytes: no byte has a meaning of its own here (0x1A included).
#ifndef BASE_BYTE_READER_H_
#define BASE_BYTE_READER_H_

#include <cstddef>
#include <cstdint>

#include "base/byte_buffer.h"
#include "base/io_block.h"
#include "base/status.h"

// Opens `name` for reading. Returns the descriptor, or -1 (errno set) when
// the file cannot be opened or is a directory (a directory has no bytes to
// read, so it counts as a file that cannot be opened). Pipes and devices are
// opened like any file; `flags` are added to the open (O_NONBLOCK, say).
int open_input_file(const char* name, int flags = 0);

// openat(2) of `name` in the directory open as `dir_fd` (AT_FDCWD: the
// current directory) with `flags` (and `mode` for a file that O_CREAT
// makes), tried again when a signal interrupts it. Returns the
// descriptor, or -1 with errno set. The one open loop.
int open_retrying(int dir_fd, const char* name, int flags, unsigned mode = 0);

// How long open_stream_file waits for a FIFO's writer.
inline constexpr int kFifoWriterWaitMs = 2000;

// Opens `name` for reading as open_input_file does, without blocking: a
// FIFO is given kFifoWriterWaitMs for a writer to open it and write, and
// reads as empty when none has by then (instead of holding the run before
// its first output). The descriptor is left non-blocking, which
// read_retrying reads through.
int open_stream_file(const char* name);

// read(2) of at most `size` bytes into `buffer`, or pread(2) from `offset`
// when one is given, tried again when a signal interrupts it and, on a
// non-blocking descriptor with nothing to read yet, once it has. Returns the
// number of bytes read, 0 at the end of the file, -1 on an error. The one
// read loop of the checker.
long read_retrying(int fd, void* buffer, std::size_t size,
                   long long offset = -1);

// Appends all that `fd` gives, to its end, to *bytes. Fails with the
// read's errno, with ENOMEM when *bytes cannot grow, or with EFBIG when
// *bytes would hold more than `most` bytes; what was read stays.
Status read_all(int fd, ByteBuffer* bytes, std::size_t most = SIZE_MAX);

// A ByteReader::ReadFunction that reads the descriptor `*context` (an int)
// with read_retrying.
long read_fd(void* context, unsigned char* buffer, std::size_t size);

class ByteReader {
 public:
  // Reads at most `size` bytes into `buffer`: returns how many were read,
  // 0 at the end of the input, -1 on an error.
  using ReadFunction = long (*)(void* context, unsigned char* buffer,
                                std::size_t size);

  static constexpr std::size_t kBufferSize = kIoBlockSize;

  // Reads `fd`, which stays owned by the caller, with read_retrying.
  explicit ByteReader(int fd);
  // Reads through `read`, which is given `context` on every call.
  ByteReader(ReadFunction read, void* context);
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // Next byte as 0..255, or -1 at the end of the input. A read error counts
  // as the end of the input; error() tells it apart.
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
  // The errno of the read that failed and ended the input, or 0.
  int error() const { return error_; }

 private:
  // Where the heap has no block of kBufferSize, reads are this small.
  static constexpr std::size_t kFallbackSize = 512;

  void allocate();
  bool fill();

  ReadFunction read_;
  void* context_;
  int fd_ = -1;
  bool at_end_ = false;
  int error_ = 0;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  // On the heap, so that no program needs a large stack.
  unsigned char* buf_ = nullptr;
  std::size_t capacity_ = 0;
  unsigned char fallback_[kFallbackSize];
};

#endif  // BASE_BYTE_READER_H_
