// The hash over the word table's unknown-word region: open addressing
// keyed by the folded word's hash, so that a word recorded unknown is
// found again without a scan of the region.
#ifndef CHECKER_UNKNOWN_HASH_H_
#define CHECKER_UNKNOWN_HASH_H_

#include <cstddef>
#include <cstdint>

#include "base/allocator.h"

class UnknownHash {
 public:
  UnknownHash() = default;
  ~UnknownHash();
  UnknownHash(const UnknownHash&) = delete;
  UnknownHash& operator=(const UnknownHash&) = delete;

  // Makes the cells, from `speed`, for a region of `slots` slots: at least
  // twice as many cells, so that the probes stay short. Tried only once;
  // without the cells nothing is kept.
  void make(ZeroedAllocator speed, std::size_t slots);
  bool tried() const { return tried_; }
  bool made() const { return cells_ != nullptr; }

  // Records that slot `slot` holds a word of hash `hash`.
  // REQUIRES: made().
  void insert(std::uint64_t hash, int slot) {
    std::size_t i = static_cast<std::size_t>(hash) & mask_;
    while (cells_[i] != 0) i = (i + 1) & mask_;
    cells_[i] = (hash & kHashBits) | static_cast<std::uint32_t>(slot + 1);
  }

  // Whether a slot recorded with hash `hash` holds the word: `same(slot)`
  // tells, for the slots whose hash shares its upper bits.
  // REQUIRES: made().
  template <typename Same>
  bool find(std::uint64_t hash, Same same) const {
    const std::uint64_t bits = hash & kHashBits;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask_; cells_[i] != 0;
         i = (i + 1) & mask_) {
      const std::uint64_t cell = cells_[i];
      if ((cell & kHashBits) == bits &&
          same(static_cast<int>(cell & 0xFFFFFFFF) - 1)) {
        return true;
      }
    }
    return false;
  }

 private:
  // Each cell: the hash's upper 32 bits and the slot + 1 (0: empty).
  static constexpr std::uint64_t kHashBits = 0xFFFFFFFF00000000ull;

  std::uint64_t* cells_ = nullptr;
  std::size_t mask_ = 0;
  bool tried_ = false;
};

#endif  // CHECKER_UNKNOWN_HASH_H_
