// The short-word forms of the stages (prepare_short_word,
// strip_short_suffixes, split_short_stem) against the plain stages
// (strip_suffixes, split_stem) that work on the token itself, word by word:
// the same positions and the same stem ends.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "hyphenate_driver.h"
#include "pair_tables.h"
#include "suffix_rules.h"

namespace {

std::vector<std::size_t> MaskPositions(std::uint64_t mask) {
  std::vector<std::size_t> positions;
  for (; mask != 0; mask &= mask - 1) {
    positions.push_back(static_cast<std::size_t>(std::countr_zero(mask)));
  }
  return positions;
}

std::vector<std::size_t> Appended(const HyphenList& list) {
  std::vector<std::size_t> positions(list.entries.begin(),
                                     list.entries.begin() + list.cursor);
  std::sort(positions.begin(), positions.end());
  return positions;
}

ShortWord Prepared(const std::string& word) {
  ShortWord prepared;
  EXPECT_TRUE(prepare_short_word(word, prepared)) << word;
  return prepared;
}

// Runs both forms of strip_suffixes, then both forms of split_stem from the
// stem end that the plain strip_suffixes left and from every other stem
// end, and expects the same positions and stem ends.
void ExpectSameStages(const std::string& word) {
  ASSERT_GE(word.size(), 5u);
  ASSERT_LE(word.size(), kShortWordLetters);
  const ShortWord prepared = Prepared(word);
  const Position last = static_cast<Position>(word.size()) - 1;

  WordSpan span{0, last, last};
  HyphenList list;
  list.reset();
  strip_suffixes(word, span, list);
  std::uint64_t mask = 0;
  const Position stem_end = strip_short_suffixes(prepared, mask);
  ASSERT_EQ(Appended(list), MaskPositions(mask)) << "strip " << word;
  ASSERT_EQ(span.stem_end, stem_end) << "strip " << word;

  for (Position start = -1; start <= last; ++start) {
    span = {0, last, start};
    list.reset();
    split_stem(word, span, list);
    mask = 0;
    const Position end = split_short_stem(prepared, start, mask);
    ASSERT_EQ(Appended(list), MaskPositions(mask))
        << "split " << word << " from " << start;
    ASSERT_EQ(span.stem_end, end) << "split " << word << " from " << start;
  }
}

// The endings of every suffix rule, selecting letter included, read back
// from the encoded table.
std::vector<std::string> RuleEndings() {
  std::vector<std::string> endings;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    SuffixRule rule = rule_list(letter);
    if (rule.bytes == nullptr) continue;
    for (; rule.length() != 0; rule = rule.next()) {
      std::string ending;
      for (int i = 0; i < rule.stored_count(); ++i) {
        ending += rule.stored_letter(i);
      }
      endings.push_back(ending + letter);
    }
  }
  return endings;
}

TEST(ShortWord, PreparesEveryByte) {
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    const std::string token = std::string("abcd") + byte + "Ef";
    ShortWord word;
    const bool letters = prepare_short_word(token, word);
    const bool upper = c >= 'A' && c <= 'Z';
    const bool letter = upper || (c >= 'a' && c <= 'z');
    EXPECT_EQ(letter, letters) << "byte " << c;
    EXPECT_EQ(upper ? static_cast<char>(c + 32) : byte, word.letters()[4])
        << "byte " << c;
    EXPECT_EQ(std::string("abcd"), std::string(word.letters(), 4));
    EXPECT_EQ('e', word.letters()[5]);
    EXPECT_EQ(6, word.last);
    const std::uint64_t vowels =
        (std::uint64_t{1} << 0) | (std::uint64_t{1} << 5) |
        (is_vowel(static_cast<unsigned char>(c)) ? std::uint64_t{1} << 4 : 0);
    EXPECT_EQ(vowels, word.vowels) << "byte " << c;
    for (std::size_t i = 0; i < kShortWordPad; ++i) {
      EXPECT_EQ('\0', word.bytes[i]);
    }
  }
}

TEST(ShortWord, EveryRuleEndingWithPrefixes) {
  // Each ending alone (when long enough) and after prefixes that give its
  // stored letters, its vowel tests and the rules before it every chance;
  // in lower, upper and mixed case.
  const std::vector<std::string> endings = RuleEndings();
  ASSERT_EQ(500u, endings.size());
  const std::vector<std::string> prefixes = {
      "",     "b",    "s",     "str",    "a",      "e",      "qu",
      "th",   "pre",  "hope",  "nation", "bcdfg",  "in",     "com",
      "ness", "ally", "ation", "ingly",  "strong", "ability"};
  for (const std::string& ending : endings) {
    for (const std::string& prefix : prefixes) {
      std::string word = prefix + ending;
      if (word.size() < 5) word = "ab" + word;
      if (word.size() < 5) word = "ab" + word;
      ExpectSameStages(word);
      std::string upper = word;
      for (char& c : upper) c = static_cast<char>(c - 32);
      ExpectSameStages(upper);
      std::string mixed = word;
      for (std::size_t i = 0; i < mixed.size(); i += 2) {
        mixed[i] = static_cast<char>(mixed[i] - 32);
      }
      ExpectSameStages(mixed);
    }
  }
}

TEST(ShortWord, StackedEndings) {
  // Endings on endings, so that stripping runs through several rules, with
  // and without vowels before their marks.
  const std::vector<std::string> endings = RuleEndings();
  std::mt19937 random(2024);
  for (int round = 0; round < 20000; ++round) {
    std::string word = round % 3 == 0 ? "" : (round % 3 == 1 ? "x" : "ra");
    const int count = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) word += endings[random() % endings.size()];
    while (word.size() < 5) word = "b" + word;
    if (word.size() > kShortWordLetters) word.resize(kShortWordLetters);
    ExpectSameStages(word);
  }
}

TEST(ShortWord, RandomLetters) {
  // Uniform letters cover every letter pair of the score tables; a vowel-rich
  // alphabet gives many vowel pairs and many hyphens.
  std::mt19937 random(99);
  const std::string all =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string rich = "aeiouyaeiouybcdlmnrstAEY";
  for (int round = 0; round < 30000; ++round) {
    const std::string& alphabet = round % 2 == 0 ? all : rich;
    const std::size_t length =
        round < 20000 ? 5 + random() % 8 : 5 + random() % 60;
    std::string word;
    for (std::size_t i = 0; i < length; ++i) {
      word += alphabet[random() % alphabet.size()];
    }
    ExpectSameStages(word);
  }
}

TEST(ShortWord, FindHyphensAroundTheShortWordLimit) {
  // find_hyphens takes the short path up to kShortWordLetters letters and
  // the plain stages beyond; both must give what the plain stages give.
  const std::vector<std::string> pieces = {"ly", "a",   "tion", "ness",
                                           "ab", "ity", "e",    "ing"};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string word = "a";
    const std::size_t length = kShortWordLetters - 6 + random() % 12;
    while (word.size() < length) word += pieces[random() % pieces.size()];
    word.resize(length);
    const Position last = static_cast<Position>(word.size()) - 1;
    WordSpan span{0, last, last};
    HyphenList list;
    list.reset();
    strip_suffixes(word, span, list);
    split_stem(word, span, list);
    const std::vector<std::size_t> expected = Appended(list);

    find_hyphens(word, span, list);
    std::vector<std::size_t> got(list.positions().begin(),
                                 list.positions().end());
    ASSERT_EQ(expected, got) << word;
    ASSERT_EQ(0u, list.entries[got.size()]) << word;
  }
}

}  // namespace
