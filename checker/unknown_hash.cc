/*
 * Takes zeroed cells from the given memory and keeps that memory, so that the destructor returns
 * them where they came from.
 */
#include "checker/unknown_hash.h"

#include <cstdlib>

UnknownHash::~UnknownHash() { memory_.give_back(cells_.cells()); }

void UnknownHash::make(const Memory& speed, std::size_t slots) {
  tried_ = true;
  const std::size_t n = OpenSet<std::uint64_t>::cells_for(slots, 16);
  auto* cells =
      static_cast<std::uint64_t*>(speed.take_zeroed(n, sizeof(std::uint64_t)));
  if (cells == nullptr) return;
  memory_ = speed;
  cells_.attach(cells, n);
}
