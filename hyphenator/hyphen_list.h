// The hyphen positions of the current token, which both stages append to
// and the driver writes out.
#ifndef HYPHENATOR_HYPHEN_LIST_H_
#define HYPHENATOR_HYPHEN_LIST_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hyphenator/position_masks.h"

// A position p means a hyphen before the byte at p. Positions are kept as
// a mask, so they are always distinct and in ascending order: the list
// needs no closing and no sort. The storage grows to the longest token and
// is reused.
class HyphenList {
 public:
  HyphenList() = default;
  ~HyphenList();
  HyphenList(const HyphenList&) = delete;
  HyphenList& operator=(const HyphenList&) = delete;

  // Empties the list and makes room for the positions of a token of `size`
  // bytes. Returns false when memory runs short.
  bool reset(std::size_t size) {
    const std::size_t blocks = mask_blocks(size);
    if (blocks > capacity_ && !grow_to(blocks)) return false;
    block_count_ = blocks;
    blocks_[0] = 0;  // the one block of most tokens, without a call
    if (blocks > 1) std::memset(blocks_, 0, blocks * sizeof *blocks_);
    return true;
  }
  // REQUIRES: 0 < position < the size given to reset().
  void append(Position position) {
    blocks_[static_cast<std::size_t>(position) >> kBlockShift] |=
        std::uint64_t{1} << (position % kBlockBits);
  }
  // Appends `position` when `take`, without a branch.
  // REQUIRES: 0 <= position < the size given to reset().
  void append_if(bool take, Position position) {
    blocks_[static_cast<std::size_t>(position) >> kBlockShift] |=
        std::uint64_t{take} << (position % kBlockBits);
  }
  // The mask, block_count() blocks.
  const std::uint64_t* blocks() const { return blocks_; }
  std::size_t block_count() const { return block_count_; }
  bool empty() const;
  // Calls visit(position) for each position, ascending.
  template <typename Visit>
  void for_each(Visit visit) const {
    for (std::size_t b = 0; b < block_count_; ++b) {
      for (std::uint64_t bits = blocks_[b]; bits != 0; bits &= bits - 1) {
        visit(static_cast<Position>(b) * kBlockBits + std::countr_zero(bits));
      }
    }
  }

 private:
  bool grow_to(std::size_t blocks);

  std::uint64_t* blocks_ = nullptr;
  std::size_t block_count_ = 0;
  std::size_t capacity_ = 0;
};

#endif  // HYPHENATOR_HYPHEN_LIST_H_
