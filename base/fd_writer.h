// Buffered writing to a file descriptor that notices a failed write at once
// (a full disk, a closed pipe end, a file size limit) and keeps its error,
// so that the caller can say so rather than lose the output quietly. The
// one writer of the index file and of spellcheck-list's list.
#ifndef BASE_FD_WRITER_H_
#define BASE_FD_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/io_block.h"

class FdWriter {
 public:
  static constexpr std::size_t kBufferSize = kIoBlockSize;

  // Writes to `fd`, which stays owned by the caller.
  explicit FdWriter(int fd);
  ~FdWriter();
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;

  // Writes to `fd` from now on, what is buffered included.
  void set_fd(int fd) { fd_ = fd; }

  void put(std::string_view bytes) {
    if (bytes.empty()) return;  // its data may be null
    if (bytes.size() <= capacity_ - size_) {
      std::memcpy(buffer_ + size_, bytes.data(), bytes.size());
      size_ += bytes.size();
    } else {
      put_slow(bytes);
    }
  }
  void put(char c) {
    if (size_ == capacity_) flush();
    buffer_[size_++] = c;
  }
  // Writes `n` in decimal.
  void put_number(std::uint64_t n);

  // Room for `size` more bytes in the buffer, written out first if need
  // be: write into it and hand the end of what was written to commit().
  // Returns nullptr when `size` exceeds the buffer.
  char* reserve(std::size_t size) {
    if (size > capacity_) return nullptr;
    if (size > capacity_ - size_) flush();
    return buffer_ + size_;
  }
  void commit(const char* end) {
    size_ = static_cast<std::size_t>(end - buffer_);
  }
  // Writes `n` in decimal at `p`; returns the end.
  // REQUIRES: room for 20 bytes at p.
  static char* write_number(char* p, std::uint64_t n);

  // Writes out what is buffered. Returns false when this or an earlier
  // write failed; after a failure nothing more is written.
  bool flush();
  // Whether a write failed; error() is its errno (EIO for a write that
  // took no byte).
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }
  // Counts as a failed write with `error` unless one failed before: for
  // an output that cannot be had at all, or fails past the writes.
  void fail(int error) {
    if (error_ == 0) error_ = error;
  }

 private:
  void put_slow(std::string_view bytes);
  void write_all(const char* data, std::size_t size);

  // Where the heap has no block of kBufferSize, writes are this small.
  static constexpr std::size_t kFallbackSize = 512;

  int fd_;
  int error_ = 0;
  std::size_t size_ = 0;
  // On the heap, so that no program needs a large stack.
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  char fallback_[kFallbackSize];
};

#endif  // BASE_FD_WRITER_H_
