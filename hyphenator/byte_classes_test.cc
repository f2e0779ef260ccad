/*
 * Compares is_vowel, for each of the 256 byte values, with a search of the twelve vowel letters.
 */
#include "hyphenator/byte_classes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsVowel, EveryByte) {
  const std::string vowels = "aeiouyAEIOUY";
  for (int c = 0; c < 256; ++c) {
    bool expected =
        c != 0 && vowels.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(expected, is_vowel(static_cast<unsigned char>(c)))
        << "byte " << c;
  }
}

}  // namespace
