#include "hyphenator/split_stem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hyphenator/hyphen_list.h"
#include "hyphenator/prepared_word.h"
#include "hyphenator/testing/literal_hyphenator.h"

namespace {

struct SplitResult {
  std::vector<std::size_t> appended;  // in the order of appending
  Position stem_end;
};

// Runs the engine's split_stem on `word` with the stem ending at
// `stem_end` (the last letter when -2); the positions in descending order,
// the order in which they are appended.
SplitResult Split(const std::string& word, Position stem_end = -2) {
  const Position last = static_cast<Position>(word.size()) - 1;
  WordSpan span{0, last, stem_end == -2 ? last : stem_end};
  PreparedWord prepared;
  HyphenList list;
  EXPECT_TRUE(prepared.prepare(word) && list.reset(word.size()));
  split_stem(prepared, span, list);
  SplitResult result{{}, span.stem_end};
  list.for_each([&](Position p) {
    result.appended.insert(result.appended.begin(),
                           static_cast<std::size_t>(p));
  });
  return result;
}

// The same with the literal model, positions in the order appended.
SplitResult LiteralSplit(const std::string& word, Position stem_end = -2) {
  const Position last = static_cast<Position>(word.size()) - 1;
  WordSpan span{0, last, stem_end == -2 ? last : stem_end};
  literal::HyphenList list;
  list.reset();
  literal::split_stem(word, span, list);
  return {list.appended(), span.stem_end};
}

TEST(SplitStem, PositionsAndStemEnd) {
  struct Case {
    std::string word;
    Position stem_end;  // on entry; -2: the last letter
    std::vector<std::size_t> appended;
    Position final_stem_end;
  };
  const std::vector<Case> cases = {
      {"abbey", -2, {2}, 0},        // 560 from second_letter_pairs
      {"about", -2, {1}, 0},        // 210 from word_start_row
      {"table", -2, {2}, 1},        // ta-ble 360 beats tab-le 120
      {"computer", -2, {5, 3}, 1},  // com-pu-ter, right to left
      {"rafter", -2, {3}, 1},       // ties: the leftmost cut stays
      {"useful", -2, {}, 0},        // exactly 160 is not enough
      {"monkey", -2, {}, 1},        // best 144
      {"banana", -2, {}, 1},        // best 80 and 72
      {"ABBEY", -2, {2}, 0},       {"AbOuT", -2, {1}, 0},
      {"CoMpUtEr", -2, {5, 3}, 1}, {"RAFTER", -2, {3}, 1},
      {"bcdfghjk", -2, {}, 7},     // no vowel: stem end unchanged
      {"abcde", -1, {}, -1},       // stem end before the word
      {"strength", -2, {}, 3},     // one vowel: stem end moves onto it
      {"information", 4, {2}, 0},  // the stem that -tion and -ma left
      {"hopelessness", 2, {}, 1},  // hop: one vowel
      {"strengths", 3, {}, 3},     // stem "stre": one vowel at 3
  };
  for (const Case& c : cases) {
    for (auto split : {Split, LiteralSplit}) {
      SplitResult got = split(c.word, c.stem_end);
      EXPECT_EQ(c.appended, got.appended) << c.word;
      EXPECT_EQ(c.final_stem_end, got.stem_end) << c.word;
    }
  }
}

TEST(SplitStem, NeverCutsBeforeTheLastLetterOrAcrossDigraphs) {
  // Words whose best cuts would fall between t-h, c-h, s-h, p-h or g-h, or
  // before the last letter.
  const std::vector<std::string> words = {"either", "father", "mother",
                                          "bishop", "orphan", "aghast",
                                          "archer", "idea",   "radio"};
  for (const std::string& word : words) {
    SplitResult got = Split(word);
    for (std::size_t p : got.appended) {
      EXPECT_LT(p, word.size() - 1) << word;
      char before = word[p - 1];
      EXPECT_FALSE(word[p] == 'h' &&
                   std::string("tcspg").find(before) != std::string::npos)
          << word << " cut at " << p;
    }
  }
}

}  // namespace
