#include "checker/unknown_hash.h"

#include <cstdlib>

UnknownHash::~UnknownHash() { std::free(cells_); }

void UnknownHash::make(ZeroedAllocator speed, std::size_t slots) {
  tried_ = true;
  std::size_t n = 16;
  while (n < 2 * slots) n *= 2;
  cells_ = static_cast<std::uint64_t*>(speed(n, sizeof(std::uint64_t)));
  if (cells_ != nullptr) mask_ = n - 1;
}
