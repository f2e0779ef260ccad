// For an index whose words ascend strictly: where the slots of each first
// two folded bytes begin, so that a search halves only the slots that
// share the word's first two bytes (the same slot as halving them all,
// which is unique there).
#ifndef CHECKER_INDEX_BUCKETS_H_
#define CHECKER_INDEX_BUCKETS_H_

#include <cstddef>
#include <cstdint>

#include "base/allocator.h"
#include "checker/dense_keys.h"

class IndexBuckets {
 public:
  // An index of fewer slots is halved whole: the buckets would not repay
  // their table.
  static constexpr int kMinSlots = 64;

  IndexBuckets() = default;
  ~IndexBuckets();
  IndexBuckets(const IndexBuckets&) = delete;
  IndexBuckets& operator=(const IndexBuckets&) = delete;

  // Makes the buckets, from `speed`, of the `count` slots whose keys are
  // `keys`; without the memory there are none.
  // REQUIRES: the keys ascend; count >= kMinSlots.
  void make(const Memory& speed, const DenseKeys& keys, int count);
  bool made() const { return starts_ != nullptr; }
  // Whether the buckets were made for an index of `count` slots.
  bool cover(int count) const { return starts_ != nullptr && count_ == count; }

  // The slots whose key has the first two bytes of `key`: `*lo` to
  // `*hi` - 1.
  // REQUIRES: made().
  void range(std::uint64_t key, int* lo, int* hi) const {
    const std::size_t bucket = static_cast<std::size_t>(key >> 48);
    *lo = starts_[bucket];
    *hi = starts_[bucket + 1];
  }

 private:
  static constexpr std::size_t kBuckets = std::size_t{1} << 16;

  // The slots of bucket b: starts_[b] to starts_[b + 1] - 1.
  std::int32_t* starts_ = nullptr;
  Memory memory_;  // where starts_ came from
  int count_ = 0;
};

#endif  // CHECKER_INDEX_BUCKETS_H_
