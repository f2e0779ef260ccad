/*
 * Checks that pairs of spellings reduce to equal or different sound strings, and that words at and
 * beyond the length limit still fit the output buffer.
 */
#include "suggest/sound_string.h"

#include <gtest/gtest.h>

#include <string>

#include "checker/checker_limits.h"

namespace {

TEST(SoundStringTest, SpellingsThatSoundAlike) {
  struct Case {
    const char* a;
    const char* b;
    bool alike;
  };
  const Case cases[] = {
      {"phone", "fone", true},       {"night", "nite", true},
      {"knowledge", "nollij", true}, {"philosophy", "filosofy", true},
      {"cell", "sell", true},        {"thought", "thot", true},
      {"wrap", "rap", true},         {"letter", "leter", true},
      {"cat", "bat", false},         {"cat", "cut", true},  // vowels alike
      {"thin", "tin", false},        {"ship", "sip", false},
  };
  for (const Case& c : cases) {
    char a[kMaxSoundString];
    char b[kMaxSoundString];
    const std::string sa(a, static_cast<std::size_t>(sound_string(c.a, a)));
    const std::string sb(b, static_cast<std::size_t>(sound_string(c.b, b)));
    EXPECT_EQ(c.alike, sa == sb)
        << c.a << " " << sa << " / " << c.b << " " << sb;
  }
  // The longest word and its worst case (every letter two sounds) fit.
  char out[kMaxSoundString];
  // The repeated b collapses to one symbol, so the sum is 1 + kMaxWord - 1.
  EXPECT_EQ(kMaxWord,
            sound_string(std::string(kMaxWord, 'b'), out) + kMaxWord - 1);
  // The first x gives only s and each later one k and s, so nothing collapses and the length is 2
  // * kMaxWord - 1.
  EXPECT_LE(sound_string(std::string(kMaxWord, 'x'), out), kMaxSoundString);
  EXPECT_LE(sound_string(std::string(kMaxWord + 10, 'x'), out),
            kMaxSoundString);
}

}  // namespace
