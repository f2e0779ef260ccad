/*
 * Hands out pieces by advancing through the current chunk, and gives a large piece, or one for
 * which no chunk can be had, its own block. Each block starts with a link, so the destructor frees
 * all pieces together.
 */
#include "word_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

WordArena::WordArena(Allocator allocate, std::size_t chunk_bytes)
    : allocate_(allocate != nullptr ? allocate : &std::malloc),
      chunk_bytes_(chunk_bytes) {}

WordArena::~WordArena() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    // Whatever allocator made the block, it has to be memory that std::free accepts.
    std::free(blocks_);
    blocks_ = next;
  }
}

void* WordArena::allocate(std::size_t size, std::size_t align) {
  static_assert(alignof(Block) >= alignof(void*));
  const std::size_t misaligned =
      static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(free_)) &
      (align - 1);
  const std::size_t pad = misaligned == 0 ? 0 : align - misaligned;
  // Testing pad first keeps the subtraction from wrapping.
  if (pad <= free_bytes_ && size <= free_bytes_ - pad) {
    char* piece = free_ + pad;
    free_ = piece + size;
    free_bytes_ -= pad + size;
    return piece;
  }
  // A new chunk, whose start (just past the link) is aligned enough; when
  // the piece is large, or no chunk can be had, a block of its own.
  const bool own = size > chunk_bytes_ / 4;
  void* block = nullptr;
  // With 65536-byte chunks, a piece above 16384 bytes skips this.
  if (!own && size <= SIZE_MAX - sizeof(Block) - chunk_bytes_) {
    block = allocate_(sizeof(Block) + chunk_bytes_);
  }
  if (block == nullptr) {
    if (size > SIZE_MAX - sizeof(Block)) return nullptr;
    block = allocate_(sizeof(Block) + size);
    if (block == nullptr) return nullptr;
    Block* b = static_cast<Block*>(block);
    // The current chunk's free_ stays untouched, so its remaining room still serves later pieces.
    if (blocks_ == nullptr) {
      b->next = nullptr;
      blocks_ = b;
    } else {
      b->next = blocks_->next;
      blocks_->next = b;
    }
    return b + 1;
  }
  Block* b = static_cast<Block*>(block);
  b->next = blocks_;
  blocks_ = b;
  char* piece = reinterpret_cast<char*>(b + 1);
  free_ = piece + size;
  free_bytes_ = chunk_bytes_ - size;
  return piece;
}

char* WordArena::copy(std::string_view word) {
  // At SIZE_MAX, adding the terminator's byte would wrap to 0.
  if (word.size() == SIZE_MAX) return nullptr;
  char* copy = static_cast<char*>(allocate(word.size() + 1));
  if (copy == nullptr) return nullptr;
  if (!word.empty()) std::memcpy(copy, word.data(), word.size());
  copy[word.size()] = '\0';
  return copy;
}
