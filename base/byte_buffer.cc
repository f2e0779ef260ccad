/*
 * Keeps appended bytes in one heap block whose capacity starts at 64 and doubles as needed.
 */
#include "base/byte_buffer.h"

#include <cstdlib>
#include <cstring>

ByteBuffer::~ByteBuffer() { std::free(data_); }

bool ByteBuffer::append(const void* bytes, std::size_t n) {
  if (n == 0) return true;
  if (n > capacity_ - size_) {
    std::size_t grown = capacity_ == 0 ? 64 : capacity_;
    while (grown - size_ < n) {
      if (grown > ~std::size_t{0} / 2) return false;
      grown *= 2;
    }
    char* more = static_cast<char*>(std::realloc(data_, grown));
    if (more == nullptr) return false;
    // Taken over only on success: a failed realloc leaves the old block valid.
    data_ = more;
    capacity_ = grown;
  }
  std::memcpy(data_ + size_, bytes, n);
  size_ += n;
  return true;
}
