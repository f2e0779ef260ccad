// The arena that holds copies of words for as long as their owner lives:
// small pieces packed into large blocks, released all at once.
#ifndef BASE_WORD_ARENA_H_
#define BASE_WORD_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/allocator.h"

class WordArena {
 public:
  // The pieces are packed into chunks of `chunk_bytes` taken from
  // `memory`. A piece of more than a quarter
  // of a chunk has a block of its own, so that little of a chunk is ever
  // left unused; with 0 every piece has a block of its own (so that a test
  // can refuse single pieces).
  explicit WordArena(const Memory& memory, std::size_t chunk_bytes);
  // Releases every block.
  ~WordArena() { release(); }
  // Releases every block: every piece handed out so far is gone.
  void release();
  WordArena(const WordArena&) = delete;
  WordArena& operator=(const WordArena&) = delete;

  // Room for `size` bytes at an address that is a multiple of `align`, or
  // nullptr when no memory is left.
  // REQUIRES: size > 0; align is a power of two, at most alignof(void*).
  void* allocate(std::size_t size, std::size_t align = 1) {
    const std::size_t pad =
        (0 - reinterpret_cast<std::uintptr_t>(free_)) & (align - 1);
    if (pad <= free_bytes_ && size <= free_bytes_ - pad) {
      char* piece = free_ + pad;
      free_ = piece + size;
      free_bytes_ -= pad + size;
      return piece;
    }
    return allocate_in_new_block(size);
  }
  // A copy of `word` followed by a zero byte, or nullptr.
  char* copy(std::string_view word) {
    if (word.size() == SIZE_MAX) return nullptr;
    char* copy = static_cast<char*>(allocate(word.size() + 1));
    if (copy == nullptr) return nullptr;
    if (!word.empty()) std::memcpy(copy, word.data(), word.size());
    copy[word.size()] = '\0';
    return copy;
  }

 private:
  // Each block starts with a link to the next block of the list.
  struct Block {
    Block* next;
  };

  // allocate() where the newest chunk has no room left: a new chunk, whose
  // start is aligned enough, or a block of the piece's own.
  void* allocate_in_new_block(std::size_t size);

  Memory memory_;
  std::size_t chunk_bytes_;
  // The newest chunk first; a block of one piece goes behind it, so that
  // the room left in the chunk stays in use.
  Block* blocks_ = nullptr;
  char* free_ = nullptr;  // the room left in the newest chunk
  std::size_t free_bytes_ = 0;
};

#endif  // BASE_WORD_ARENA_H_
