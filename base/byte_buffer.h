// A run of bytes on the heap in a block that grows as needed, for words
// whose length has no bound (an index word, a long word of a text).
// Growth that cannot be had is told, never thrown.
#ifndef BASE_BYTE_BUFFER_H_
#define BASE_BYTE_BUFFER_H_

#include <cstddef>
#include <string_view>

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  std::string_view view() const { return {data_, size_}; }
  // The bytes held, to be changed in place.
  char* data() { return data_; }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }
  // Appends `n` bytes; false, with the bytes held as they were, when the
  // block cannot grow.
  bool append(const void* bytes, std::size_t n);

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

#endif  // BASE_BYTE_BUFFER_H_
