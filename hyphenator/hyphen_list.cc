/*
 * Frees, grows and tests the mask of positions, whose storage comes from realloc.
 */
#include "hyphenator/hyphen_list.h"

#include <cstdlib>

#include "hyphenator/grow_array.h"

HyphenList::~HyphenList() { std::free(blocks_); }

bool HyphenList::grow_to(std::size_t blocks) {
  return grow_array(&blocks_, &capacity_, blocks < 1 ? 1 : blocks);
}

bool HyphenList::empty() const {
  // Blocks past block_count_ may hold bits of a longer, earlier token.
  for (std::size_t b = 0; b < block_count_; ++b) {
    if (blocks_[b] != 0) return false;
  }
  return true;
}
