#include "suggest/edit_cost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "suggest/testing/plain_suggester.h"

namespace {

TEST(EditDistanceTest, EachEditKind) {
  struct Case {
    const char* word;
    const char* typed;
    int distance;
  };
  const Case cases[] = {
      {"banana", "banana", 0},   {"banana", "bannana", 1},  // insertion
      {"banana", "banna", 1},                               // deletion
      {"banana", "banena", 1},                              // substitution
      {"banana", "bnaana", 1},                              // swap
      {"banana", "abnaan", 2},   {"banana", "", 6},           {"", "ab", 2},
      {"ca", "abc", 3},  // a swap edits once
      {"receive", "recieve", 1}, {"separate", "seperete", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.distance, edit_distance(c.word, c.typed))
        << c.word << " / " << c.typed;
    EXPECT_EQ(c.distance, plain_edit_distance(c.word, c.typed));
  }
}

TEST(EditDistanceTest, AgreesWithTheTableOnRandomWords) {
  std::mt19937 random(17);
  const auto word = [&](int most) {
    std::string w(random() % (most + 1), 'a');
    for (char& c : w) c = static_cast<char>('a' + random() % 4);
    return w;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string a = word(12);
    const std::string b = word(i % 50 == 0 ? 40 : 12);
    ASSERT_EQ(plain_edit_distance(a, b), edit_distance(a, b))
        << a << " / " << b;
  }
}

TEST(EditCostTest, AgreesWithTheWholeTable) {
  // Words of few letters, so that doubled letters, swaps and runs abound.
  std::mt19937 random(3);
  const auto word = [&](int most) {
    std::string w(random() % (most + 1), 'a');
    const char letters[] = "aabcdeflo7";
    for (char& c : w) c = letters[random() % 10];
    return w;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string a = word(10);
    const std::string b = word(10);
    const int band = static_cast<int>(random() % 5) - 1;
    const int whole = plain_edit_cost(a, b, band);
    const int bound = i % 3 == 0 ? 1 << 27 : static_cast<int>(random() % 3000);
    ASSERT_EQ(std::min(whole, bound), edit_cost(a, b, bound, band))
        << a << " / " << b << " band " << band << " bound " << bound;
  }
}

TEST(EditCostTest, CheaperForLikelierTypos) {
  const int none = edit_cost("banana", "banana", 100000, -1);
  EXPECT_EQ(0, none);
  // Each typo costs something; a doubled letter typed once is likelier
  // than a letter left out of a run of different letters; a swap is one
  // edit, cheaper than the two substitutions it also is.
  EXPECT_GT(edit_cost("banana", "bannana", 100000, -1), 0);
  EXPECT_LT(edit_cost("letter", "leter", 100000, -1),
            edit_cost("lector", "lecor", 100000, -1));
  EXPECT_LT(edit_cost("recieve", "receive", 100000, -1),
            edit_cost("receive", "rexeive", 100000, -1) +
                edit_cost("receive", "recxive", 100000, -1));
  // A bound is returned as soon as the cost reaches it.
  EXPECT_EQ(50, edit_cost("banana", "xyzzyx", 50, -1));
  // The band forbids alignments more than `band` letters out of step.
  EXPECT_EQ(100000, edit_cost("abcdefgh", "a", 100000, 2));
  EXPECT_LT(edit_cost("abcdefgh", "a", 100000, -1), 100000);
}

}  // namespace
