/*
 * Checks the search for the nearest vowel left of a position against hand-written answers, running
 * both the engine's version on a prepared word and the literal model on the plain string.
 */
#include "hyphenator/prepared_word.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hyphenator/testing/literal_hyphenator.h"

namespace {

TEST(PreviousVowel, NearestVowelStrictlyBefore) {
  struct Case {
    std::string word;
    // May be one past the last letter, as 8 is for "strength".
    Position p;
    Position expected;  // -1: none
  };
  // Capitals match like small letters, and y counts: "rhythm" gives 2. A vowel at 63 ends the
  // first 64-bit block, one at 64 starts the second, so from p = 64 only the former is found.
  const std::vector<Case> cases = {
      {"strength", 8, 3},
      {"strength", 3, -1},
      {"strength", 4, 3},
      {"about", 0, -1},
      {"about", 1, 0},
      {"abOUt", 5, 3},
      {"rhythm", 6, 2},
      {"bcdfg", 5, -1},
      {"aXbcd", 2, 0},
      // Across mask blocks.
      {"a" + std::string(130, 'b'), 131, 0},
      {std::string(64, 'b') + "e" + std::string(64, 'b'), 129, 64},
      {std::string(64, 'b') + "e" + std::string(64, 'b'), 64, -1},
      {std::string(63, 'b') + "e" + std::string(64, 'b'), 64, 63},
      {std::string(200, 'b'), 200, -1},
  };
  for (const Case& c : cases) {
    WordSpan span;
    span.first = 0;
    span.last = static_cast<Position>(c.word.size()) - 1;
    PreparedWord word;
    ASSERT_TRUE(word.prepare(c.word));
    EXPECT_EQ(c.expected, previous_vowel(word, span, c.p))
        << c.word << " before " << c.p;
    // The model reports no vowel as an empty optional, mapped here to the engine's -1.
    std::optional<Position> q = literal::previous_vowel(c.word, span, c.p);
    EXPECT_EQ(c.expected, q.value_or(-1)) << c.word << " before " << c.p;
  }
}

}  // namespace
