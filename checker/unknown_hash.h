// The hash over the word table's unknown-word region: open addressing
// keyed by the folded word's hash, so that a word recorded unknown is
// found again without a scan of the region.
#ifndef CHECKER_UNKNOWN_HASH_H_
#define CHECKER_UNKNOWN_HASH_H_

#include <cstddef>
#include <cstdint>

#include "base/allocator.h"
#include "base/open_set.h"

class UnknownHash {
 public:
  UnknownHash() = default;
  ~UnknownHash();
  UnknownHash(const UnknownHash&) = delete;
  UnknownHash& operator=(const UnknownHash&) = delete;

  // Makes the cells, from `speed`, for a region of `slots` slots: at least
  // twice as many cells, so that the probes stay short. Tried only once;
  // without the cells nothing is kept.
  void make(const Memory& speed, std::size_t slots);
  bool tried() const { return tried_; }
  bool made() const { return cells_.made(); }

  // Records that slot `slot` holds a word of hash `hash`.
  // REQUIRES: made().
  void insert(std::uint64_t hash, int slot) {
    cells_.probe(hash, [](std::uint64_t) { return false; }) =
        (hash & kHashBits) | static_cast<std::uint32_t>(slot + 1);
  }

  // Whether a slot recorded with hash `hash` holds the word: `same(slot)`
  // tells, for the slots whose hash shares its upper bits.
  // REQUIRES: made().
  template <typename Same>
  bool find(std::uint64_t hash, Same same) const {
    const std::uint64_t bits = hash & kHashBits;
    return cells_.probe(hash, [&](std::uint64_t cell) {
      return (cell & kHashBits) == bits &&
             same(static_cast<int>(cell & 0xFFFFFFFF) - 1);
    }) != 0;
  }

 private:
  // Each cell: the hash's upper 32 bits and the slot + 1 (0: empty).
  static constexpr std::uint64_t kHashBits = 0xFFFFFFFF00000000ull;

  OpenSet<std::uint64_t> cells_;
  Memory memory_;  // where the cells came from
  bool tried_ = false;
};

#endif  // CHECKER_UNKNOWN_HASH_H_
