// The engine (the program's stages on a PreparedWord) against the literal
// model beside the tests (hyphenator/testing), word by word: the same
// positions and the same stem ends, for every rule ending, random words,
// words around every mask block edge and every byte value.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "hyphenator/hyphen_list.h"
#include "hyphenator/hyphenate_driver.h"
#include "hyphenator/prepared_word.h"
#include "hyphenator/split_stem.h"
#include "hyphenator/suffix_rules.h"
#include "hyphenator/testing/literal_hyphenator.h"

namespace {

std::vector<std::size_t> Positions(const HyphenList& list) {
  std::vector<std::size_t> positions;
  list.for_each(
      [&](Position p) { positions.push_back(static_cast<std::size_t>(p)); });
  return positions;
}

std::vector<std::size_t> Sorted(std::vector<std::size_t> positions) {
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Runs both forms of strip_suffixes, then both forms of split_stem from the
// stem end that strip_suffixes left and from every other stem end, and
// expects the same positions and stem ends.
void ExpectSameStages(const std::string& word) {
  ASSERT_GE(word.size(), 5u);
  PreparedWord prepared;
  ASSERT_TRUE(prepared.prepare(word));
  ASSERT_TRUE(prepared.letters_only()) << word;
  const Position last = static_cast<Position>(word.size()) - 1;

  WordSpan span{0, last, last};
  literal::HyphenList expected;
  expected.reset();
  literal::strip_suffixes(word, span, expected);
  WordSpan engine_span{0, last, last};
  HyphenList list;
  ASSERT_TRUE(list.reset(word.size()));
  strip_suffixes(prepared, engine_span, list);
  ASSERT_EQ(Sorted(expected.appended()), Positions(list)) << "strip " << word;
  ASSERT_EQ(span.stem_end, engine_span.stem_end) << "strip " << word;

  for (Position start = -1; start <= last; ++start) {
    span = {0, last, start};
    expected.reset();
    literal::split_stem(word, span, expected);
    engine_span = {0, last, start};
    ASSERT_TRUE(list.reset(word.size()));
    split_stem(prepared, engine_span, list);
    ASSERT_EQ(Sorted(expected.appended()), Positions(list))
        << "split " << word << " from " << start;
    ASSERT_EQ(span.stem_end, engine_span.stem_end)
        << "split " << word << " from " << start;
  }
}

// find_hyphens of the engine against the literal one, for any token.
void ExpectSameHyphens(const std::string& token) {
  WordSpan span;
  literal::HyphenList expected;
  literal::find_hyphens(token, span, expected);
  PreparedWord word;
  HyphenList list;
  ASSERT_TRUE(find_hyphens(token, word, span, list));
  const std::vector<std::size_t> want(expected.positions().begin(),
                                      expected.positions().end());
  ASSERT_EQ(want, Positions(list)) << token;
}

// The endings of every suffix rule, selecting letter included, read back
// from the encoded table of the literal model.
std::vector<std::string> RuleEndings() {
  std::vector<std::string> endings;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    literal::SuffixRule rule = literal::rule_list(letter);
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

std::string Upper(std::string word) {
  for (char& c : word) c = static_cast<char>(c - 32);
  return word;
}

TEST(PreparedWord, PreparesEveryByte) {
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    const std::string token = std::string("abcd") + byte + "Ef";
    for (bool readable : {false, true}) {
      const std::string padded = token + "zzzzzzz";
      PreparedWord word;
      ASSERT_TRUE(
          word.prepare(std::string_view(padded).substr(0, 7), readable));
      const bool upper = c >= 'A' && c <= 'Z';
      const bool letter = upper || (c >= 'a' && c <= 'z');
      EXPECT_EQ(letter, word.letters_only()) << "byte " << c;
      EXPECT_EQ(upper ? static_cast<char>(c + 32) : byte, word.letters()[4])
          << "byte " << c;
      EXPECT_EQ(std::string("abcd"), std::string(word.letters(), 4));
      EXPECT_EQ('e', word.letters()[5]);
      EXPECT_EQ(6, word.last());
      const std::uint64_t vowels =
          (std::uint64_t{1} << 0) | (std::uint64_t{1} << 5) |
          (literal::is_vowel(static_cast<unsigned char>(c))
               ? std::uint64_t{1} << 4
               : 0);
      // The vowels are found for words only, the tokens the stages take.
      EXPECT_EQ(letter, word.is_word()) << "byte " << c;
      if (letter) {
        EXPECT_EQ(vowels, word.vowels()[0]) << "byte " << c;
      }
      for (std::size_t i = 1; i <= PreparedWord::kWordPad; ++i) {
        EXPECT_EQ('\0', word.letters()[-static_cast<std::ptrdiff_t>(i)]);
      }
    }
  }
}

TEST(PreparedWord, VowelsAcrossBlocks) {
  // Vowels at and around every block edge of a 200-letter word; a word
  // prepared after a longer one keeps nothing of it.
  std::string word(200, 'b');
  for (std::size_t p : {0u, 62u, 63u, 64u, 65u, 127u, 128u, 191u, 192u, 199u}) {
    word[p] = 'E';
  }
  PreparedWord prepared;
  ASSERT_TRUE(prepared.prepare(std::string(300, 'a')));
  ASSERT_TRUE(prepared.prepare(word));
  ASSERT_EQ(4u, mask_blocks(prepared.size()));
  for (std::size_t p = 0; p < word.size(); ++p) {
    const bool vowel = (prepared.vowels()[p / 64] >> (p % 64)) & 1;
    EXPECT_EQ(word[p] == 'E', vowel) << p;
    EXPECT_EQ(word[p] == 'E' ? 'e' : 'b', prepared.letters()[p]) << p;
  }
  EXPECT_EQ(0u, prepared.vowels()[3] >> 8);
  const WordSpan span{0, prepared.last(), prepared.last()};
  EXPECT_EQ(192, previous_vowel(prepared, span, 199));
  EXPECT_EQ(128, previous_vowel(prepared, span, 191));
  EXPECT_EQ(65, previous_vowel(prepared, span, 127));
  EXPECT_EQ(0, previous_vowel(prepared, span, 62));
  for (std::size_t p = 0; p < PreparedWord::kWordSlack; ++p) {
    EXPECT_EQ('\0', prepared.letters()[word.size() + p]);
  }
}

TEST(Engine, EveryRuleEndingWithPrefixes) {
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
      ExpectSameStages(Upper(word));
      std::string mixed = word;
      for (std::size_t i = 0; i < mixed.size(); i += 2) {
        mixed[i] = static_cast<char>(mixed[i] - 32);
      }
      ExpectSameStages(mixed);
    }
  }
}

TEST(Engine, StackedEndings) {
  // Endings on endings, so that stripping runs through several rules, with
  // and without vowels before their marks; some words run past one and two
  // mask blocks.
  const std::vector<std::string> endings = RuleEndings();
  std::mt19937 random(2024);
  for (int round = 0; round < 20000; ++round) {
    std::string word = round % 3 == 0 ? "" : (round % 3 == 1 ? "x" : "ra");
    const int count =
        1 + static_cast<int>(random() % (round % 10 == 0 ? 30 : 4));
    for (int i = 0; i < count; ++i) word += endings[random() % endings.size()];
    while (word.size() < 5) word = "b" + word;
    ExpectSameStages(word);
  }
}

TEST(Engine, RandomLetters) {
  // Uniform letters cover every letter pair of the score tables; a vowel-rich
  // alphabet gives many vowel pairs and many hyphens.
  std::mt19937 random(99);
  const std::string all =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string rich = "aeiouyaeiouybcdlmnrstAEY";
  for (int round = 0; round < 30000; ++round) {
    const std::string& alphabet = round % 2 == 0 ? all : rich;
    const std::size_t length =
        round < 20000 ? 5 + random() % 8 : 5 + random() % 150;
    std::string word;
    for (std::size_t i = 0; i < length; ++i) {
      word += alphabet[random() % alphabet.size()];
    }
    ExpectSameStages(word);
  }
}

TEST(Engine, WordsAroundEveryBlockEdge) {
  // Words of every length around 64, 128 and 192 letters, and longer, made
  // of pieces that keep both stages busy at the block edges, and runs of
  // consonants that cross whole blocks.
  const std::vector<std::string> pieces = {"ly",  "a", "tion", "ness",  "ab",
                                           "ity", "e", "ing",  "bcdfg", "ou"};
  std::mt19937 random(7);
  for (std::size_t edge : {64u, 128u, 192u, 256u}) {
    for (std::size_t length = edge - 8; length <= edge + 8; ++length) {
      for (int round = 0; round < 60; ++round) {
        std::string word = round % 2 ? "a" : "str";
        while (word.size() < length) word += pieces[random() % pieces.size()];
        word.resize(length);
        ExpectSameStages(word);
        ExpectSameHyphens(word);
        ExpectSameHyphens(Upper(word));
      }
    }
  }
  for (std::size_t run : {63u, 64u, 65u, 130u, 300u}) {
    const std::string consonants(run, 'b');
    ExpectSameHyphens(std::string("a").append(consonants).append("a"));
    ExpectSameHyphens(std::string(consonants).append("ably"));
    ExpectSameHyphens(std::string("a").append(run, 'r').append("ation"));
  }
  std::string many = "a";
  for (int i = 0; i < 700; ++i) many += "ly";
  ExpectSameHyphens(many);
}

TEST(Engine, EveryByteValue) {
  // Any byte that is not a letter keeps a token from being hyphenated,
  // wherever it stands, on either side of a block edge.
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    for (std::size_t at : {0u, 1u, 4u, 5u, 11u, 63u, 64u, 70u}) {
      std::string token = "information" + std::string(60, 'a') + "ly";
      token.insert(at, 1, byte);
      ExpectSameHyphens(token);
      ExpectSameHyphens(token.substr(0, 12));
    }
    ExpectSameHyphens(std::string(1, byte));
    ExpectSameHyphens(std::string("abcd") + byte);
  }
}

}  // namespace
