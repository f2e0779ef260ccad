/*
 * Checks that folded_hash, compare_words and order_key fold the same bytes, first on fixed pairs
 * and then on seeded random words, where FoldedWord must also give the same key as the free
 * function.
 */
#include "checker/folded_word.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(FoldedHashTest, WordsEqualInTheCheckersOrderHashAlike) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // The pairs marked false with one byte each differ by 0x20, as the two cases of a letter do ('@'
  // is 0x40, '`' 0x60), yet must stay distinct.
  const Case cases[] = {
      {"Teh", "teh", true},   {"TEH", "teh", true},    {"", "", true},
      {"teh", "tehh", false}, {"a1", "A1", true},      {"@", "`", false},
      {"[", "{", false},      {"\xc1", "\xe1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.same, folded_hash(c.a) == folded_hash(c.b))
        << c.a << " " << c.b;
    EXPECT_EQ(c.same, compare_words(c.a, c.b) == 0) << c.a << " " << c.b;
  }
}

TEST(OrderKeyTest, DifferentKeysOrderAsTheWords) {
  std::mt19937 rng(7);
  static const char kChars[] = "aAzZ09@[`{\x80\xff";
  const auto random_word = [&] {
    std::string w;
    // Lengths run from 0 to 11, on both sides of the eight bytes a key covers.
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i)
      w.push_back(kChars[rng() % (sizeof kChars - 1)]);
    return w;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string a = random_word();
    const std::string b = random_word();
    const std::uint64_t ka = order_key(a);
    const std::uint64_t kb = order_key(b);
    const int order = compare_words(a, b);
    // Unequal keys must settle the order alone, and compare_words must return exactly -1 or 1.
    if (ka != kb) {
      ASSERT_EQ(ka < kb ? -1 : 1, order) << a << " " << b;
    } else {
      // Equal keys: the words agree in their first eight folded bytes.
      ASSERT_TRUE(compare_words(a.substr(0, 8), b.substr(0, 8)) == 0 ||
                  (a.size() < 8 && b.size() < 8 && order == 0))
          << a << " " << b;
    }
    // The key from a looked-up word's folded bytes is the same.
    ASSERT_EQ(ka, FoldedWord(a).order_key()) << a;
  }
}

}  // namespace
