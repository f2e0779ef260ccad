// Where a structure takes its memory, so that a test can refuse blocks, or
// count them, and see that a refusal is handled: the one memory source of
// the checker's word table and its speed structures, the arenas, the
// distinct-word sets and the suggester. The programs use the default,
// std::malloc and std::free.
#ifndef BASE_ALLOCATOR_H_
#define BASE_ALLOCATOR_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

struct Memory {
  // Gives a block of `size` bytes (as std::malloc does; nullptr when none
  // can be had) and takes one back; each is given `context`. When
  // `allocate` is nullptr, std::malloc and std::free serve.
  void* (*allocate)(std::size_t size, void* context) = nullptr;
  void (*release)(void* block, void* context) = nullptr;
  void* context = nullptr;

  // A block of `size` bytes, or nullptr when none can be had.
  void* take(std::size_t size) const {
    return allocate != nullptr ? allocate(size, context) : std::malloc(size);
  }
  // `count` zeroed elements of `size` bytes each, as std::calloc gives
  // them, or nullptr when they cannot be had.
  void* take_zeroed(std::size_t count, std::size_t size) const {
    if (allocate == nullptr) return std::calloc(count, size);
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* block = allocate(count * size, context);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
  }
  // Takes back a block that take or take_zeroed gave (nullptr: nothing).
  void give_back(void* block) const {
    if (block == nullptr) return;
    if (allocate == nullptr) {
      std::free(block);
    } else if (release != nullptr) {
      release(block, context);
    } else {
      std::free(block);
    }
  }
};

#endif  // BASE_ALLOCATOR_H_
