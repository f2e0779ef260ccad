/*
 * Gathers output in a buffer and writes it out when space runs short or on flush. The first error
 * stays in error_ and stops all later writes, while puts are still accepted and their bytes
 * dropped, so a caller can check once at the end.
 */
#include "base/fd_writer.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>

FdWriter::FdWriter(int fd) : fd_(fd) {
  buffer_ = static_cast<char*>(std::malloc(kBufferSize));
  capacity_ = kBufferSize;
  if (buffer_ == nullptr) {
    buffer_ = fallback_;
    capacity_ = sizeof fallback_;
  }
}

FdWriter::~FdWriter() {
  if (buffer_ != fallback_) std::free(buffer_);
}

void FdWriter::write_all(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    const ssize_t n = write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n == 0) {
      error_ = EIO;
    } else if (errno != EINTR) {
      error_ = errno;
    }
  }
}

bool FdWriter::flush() {
  write_all(buffer_, size_);
  // Emptied even after a failure, since put and reserve count on having room after a flush.
  size_ = 0;
  return error_ == 0;
}

void FdWriter::put_slow(std::string_view bytes) {
  flush();
  // Too big to buffer, so written directly; the flush before it keeps the order.
  if (bytes.size() >= capacity_) {
    write_all(bytes.data(), bytes.size());
  } else {
    std::memcpy(buffer_, bytes.data(), bytes.size());
    size_ = bytes.size();
  }
}

char* FdWriter::write_number(char* p, std::uint64_t n) {
  // The digits are made from the end of a small buffer, then copied.
  char digits[20];
  // Twenty digits fit the largest value, 18446744073709551615. For 42, '2' is stored last and '4'
  // before it.
  char* d = digits + sizeof digits;
  do {
    *--d = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const auto size = static_cast<std::size_t>(digits + sizeof digits - d);
  std::memcpy(p, d, size);
  return p + size;
}

void FdWriter::put_number(std::uint64_t n) {
  char digits[20];
  const char* end = write_number(digits, n);
  put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}
