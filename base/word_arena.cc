#include "base/word_arena.h"

#include <cstdint>
#include <cstdlib>

WordArena::WordArena(const Memory& memory, std::size_t chunk_bytes)
    : memory_(memory), chunk_bytes_(chunk_bytes) {}

void WordArena::release() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    memory_.give_back(blocks_);
    blocks_ = next;
  }
  free_ = nullptr;
  free_bytes_ = 0;
}

void* WordArena::allocate_in_new_block(std::size_t size) {
  static_assert(alignof(Block) >= alignof(void*));
  // The chunk's start, just past the link, is aligned as a pointer is. A
  // large piece, or one for which no chunk can be had, has a block of its
  // own.
  const bool own = size > chunk_bytes_ / 4;
  void* block = nullptr;
  if (!own && size <= SIZE_MAX - sizeof(Block) - chunk_bytes_) {
    block = memory_.take(sizeof(Block) + chunk_bytes_);
  }
  if (block == nullptr) {
    if (size > SIZE_MAX - sizeof(Block)) return nullptr;
    block = memory_.take(sizeof(Block) + size);
    if (block == nullptr) return nullptr;
    Block* b = static_cast<Block*>(block);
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
