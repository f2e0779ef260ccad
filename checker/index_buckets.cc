/*
 * Builds the bucket table in one pass over the ascending keys and gives its memory back on
 * destruction.
 */
#include "checker/index_buckets.h"

#include <cstdlib>

IndexBuckets::~IndexBuckets() { memory_.give_back(starts_); }

void IndexBuckets::make(const Memory& speed, const DenseKeys& keys, int count) {
  memory_ = speed;
  starts_ = static_cast<std::int32_t*>(
      speed.take_zeroed(kBuckets + 1, sizeof(std::int32_t)));
  if (starts_ == nullptr) return;
  std::size_t next = 0;
  for (int slot = 0; slot < count; ++slot) {
    // Buckets passed over since the last key start here too, so their range is empty.
    const auto bucket = static_cast<std::size_t>(keys[slot] >> 48);
    while (next <= bucket) starts_[next++] = slot;
  }
  while (next <= kBuckets) starts_[next++] = count;
  count_ = count;
}
