#include "checker/block_words.h"

#include <cstdlib>

#include "checker/folded_word.h"

BlockWords::~BlockWords() { std::free(blocks_); }

void BlockWords::make(ZeroedAllocator speed, int blocks) {
  blocks_ = static_cast<Block*>(
      speed(static_cast<std::size_t>(blocks), sizeof(Block)));
}

void BlockWords::fill(DictStream& dict, std::uint64_t start, Block* block) {
  std::uint64_t pos = start;
  DictToken token;
  int n = 0;
  while (n < kWords && pos < dict.size() && dict.next_token(&pos, &token)) {
    block->keys[n] = order_key(token.word);
    block->starts[n] = token.start;
    ++n;
  }
  block->after = n == kWords ? pos : dict.size();
  block->count = n + 1;
}
