#include "checker/unknown_hash.h"

#include <cstdlib>

UnknownHash::~UnknownHash() { std::free(cells_.cells()); }

void UnknownHash::make(ZeroedAllocator speed, std::size_t slots) {
  tried_ = true;
  const std::size_t n = OpenSet<std::uint64_t>::cells_for(slots, 16);
  auto* cells = static_cast<std::uint64_t*>(speed(n, sizeof(std::uint64_t)));
  if (cells != nullptr) cells_.attach(cells, n);
}
