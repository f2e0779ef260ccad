#include "hyphenator/hyphen_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HyphenList, KeepsPositionsAscending) {
  HyphenList list;
  ASSERT_TRUE(list.reset(41));
  EXPECT_TRUE(list.empty());

  // More than 15 positions, appended in descending order as the stages do.
  for (Position p = 40; p >= 2; p -= 2) list.append(p);
  std::vector<Position> got;
  list.for_each([&](Position p) { got.push_back(p); });
  std::vector<Position> expected;
  for (Position p = 2; p <= 40; p += 2) expected.push_back(p);
  EXPECT_EQ(expected, got);

  // Reset empties the list, whatever it held before, for any length.
  ASSERT_TRUE(list.reset(300));
  EXPECT_TRUE(list.empty());
  list.append(299);
  list.append(64);
  list.append(63);
  got.clear();
  list.for_each([&](Position p) { got.push_back(p); });
  EXPECT_EQ((std::vector<Position>{63, 64, 299}), got);
  ASSERT_TRUE(list.reset(10));
  EXPECT_TRUE(list.empty());
}

}  // namespace
