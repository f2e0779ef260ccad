/*
 * Takes zeroed blocks from the allocator, fills one with keys and offsets by walking dictionary
 * tokens, and gives the memory back at destruction.
 */
#include "checker/block_words.h"

#include <cstdlib>

#include "checker/dict_tokens.h"
#include "checker/folded_word.h"

BlockWords::~BlockWords() { memory_.give_back(blocks_); }

void BlockWords::make(const Memory& speed, int blocks) {
  memory_ = speed;
  blocks_ = static_cast<Block*>(
      speed.take_zeroed(static_cast<std::size_t>(blocks), sizeof(Block)));
}

void BlockWords::fill(DictBytes& dict, std::uint64_t start, Block* block) {
  std::uint64_t pos = start;
  DictToken token;
  int n = 0;
  while (n < kWords && pos < dict.size() && next_token(dict, &pos, &token)) {
    block->keys[n] = order_key(token.word);
    block->starts[n] = token.start;
    ++n;
  }
  // Fewer than kWords words means the dictionary ended, so the read goes on at its size.
  block->after = n == kWords ? pos : dict.size();
  block->count = n + 1;
}
