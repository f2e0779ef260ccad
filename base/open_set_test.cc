#include "base/open_set.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(OpenSetTest, CellsForTwiceTheItems) {
  EXPECT_EQ(2u, OpenSet<int>::cells_for(0));
  EXPECT_EQ(2u, OpenSet<int>::cells_for(1));
  EXPECT_EQ(8u, OpenSet<int>::cells_for(3));
  EXPECT_EQ(8u, OpenSet<int>::cells_for(4));
  EXPECT_EQ(16u, OpenSet<int>::cells_for(5, 16));
  EXPECT_EQ(32u, OpenSet<int>::cells_for(9, 16));
}

// Items whose homes are the last cells wrap around to the first; each is
// found where it was put, and an absent one stops at an empty cell.
TEST(OpenSetTest, ProbesWrapAroundTheEnd) {
  std::uint32_t cells[8] = {};
  OpenSet<std::uint32_t> set;
  EXPECT_FALSE(set.made());
  EXPECT_EQ(0u, set.capacity());
  set.attach(cells, 8);
  ASSERT_TRUE(set.made());
  EXPECT_EQ(8u, set.capacity());
  const auto same = [](std::uint32_t item) {
    return [item](std::uint32_t cell) { return cell == item; };
  };
  // Items 1 to 4, all with the home 7 (hash 7 + 8k).
  for (std::uint32_t item = 1; item <= 4; ++item) {
    std::uint32_t& cell = set.probe(7 + 8 * item, same(item));
    ASSERT_EQ(0u, cell) << item;
    cell = item;
  }
  EXPECT_EQ(1u, cells[7]);
  EXPECT_EQ(2u, cells[0]);
  EXPECT_EQ(4u, cells[2]);
  for (std::uint32_t item = 1; item <= 4; ++item) {
    EXPECT_EQ(&cells[(7 + item - 1) % 8], &set.probe(7, same(item))) << item;
  }
  EXPECT_EQ(&cells[3], &set.probe(7, same(9)));
  EXPECT_EQ(&cells[5], &set.probe(5, same(9)));
  // A stop that is not equality: the first cell past a bound.
  EXPECT_EQ(&cells[0], &set.probe(7, [](std::uint32_t c) { return c > 1; }));
}

}  // namespace
