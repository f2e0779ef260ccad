#include "suffix_rules.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

struct StripResult {
  std::vector<std::size_t> recorded;  // in the order of appending
  Position stem_end;
};

StripResult Strip(const std::string& word) {
  WordSpan span;
  span.first = 0;
  span.last = static_cast<Position>(word.size()) - 1;
  span.stem_end = span.last;
  HyphenList list;
  list.reset();
  strip_suffixes(word, span, list);
  return {std::vector<std::size_t>(list.entries.begin(),
                                   list.entries.begin() + list.cursor),
          span.stem_end};
}

TEST(StripSuffixes, RecordedPositionsAndStemEnd) {
  struct Case {
    std::string word;
    std::vector<std::size_t> recorded;
    Position stem_end;
  };
  const std::vector<Case> cases = {
      {"hopelessness", {8, 4}, 2},  // -ness, -less, then -e/NS
      {"information", {7, 5}, 4},   // -tion, -ma; no rule for infor
      {"nationalization", {11, 9, 8, 6, 2}, -1},
      {"computer", {6, 3}, -1},          // -com-put-er, mark at 0 fails
      {"books", {}, -1},                 // -s/N, then -book fails at 0
      {"letters", {}, 3},                // -s/N, -er/N
      {"table", {}, 0},                  // -stable too long; -able fails
      {"permitted", {6}, 5},             // t-ted before t-ed
      {"lifted", {4}, 3},                // t-ed
      {"assure", {2}, 1},                // -sure/S stops
      {"language", {}, 3},               // g-uag-e/NS moves without hyphens
      {"capability", {8, 7, 4, 2}, -1},  // -pa-bil-i-ty, -ca fails at 0
      {"slyly", {3}, 0},                 // y is a vowel; -ly fails at 1
      {"climb", {}, 4},                  // b has no list
      {"HOPELESSNESS", {8, 4}, 2},
      {"Hopelessness", {8, 4}, 2},
      {"InFoRmAtIoN", {7, 5}, 4},
      {"strengths", {}, 7},   // -s/N; the list of h has no rule for it
      {"sharpness", {5}, 4},  // -ness; the list of p has none for sharp
  };
  for (const Case& c : cases) {
    StripResult got = Strip(c.word);
    EXPECT_EQ(c.recorded, got.recorded) << c.word;
    EXPECT_EQ(c.stem_end, got.stem_end) << c.word;
  }
}

TEST(RuleList, ReachesEachLettersList) {
  // The first rule of each list, as bytes.
  struct Case {
    char letter;
    std::vector<std::uint8_t> first_rule;  // empty: no list
  };
  const std::vector<Case> cases = {
      {'a', {0x02, 0xF4}},                    // -ta
      {'A', {0x02, 0xF4}},                    // either case
      {'c', {0x04, 0x65, 0x74, 0xE9}},        // et-ic
      {'o', {0x05, 0xED, 0x61, 0x63, 0xF2}},  // -mac-ro
      {'y', {0x24, 0x65, 0x73, 0xF4}},        // es-ty/S
      {'b', {}},
      {'j', {}},
      {'q', {}},
      {'u', {}},
      {'v', {}},
      {'w', {}},
      {'x', {}},
      {'Z', {}},
  };
  for (const Case& c : cases) {
    SuffixRule rule = rule_list(c.letter);
    if (c.first_rule.empty()) {
      EXPECT_EQ(nullptr, rule.bytes) << c.letter;
      continue;
    }
    ASSERT_NE(nullptr, rule.bytes) << c.letter;
    std::vector<std::uint8_t> got(rule.bytes, rule.bytes + rule.length());
    EXPECT_EQ(c.first_rule, got) << c.letter;
  }
}

TEST(SuffixRule, DecodesTheHeaderAndLetters) {
  // -ri-or/S in the list of r: r marked, i, o with its mark.
  SuffixRule rule = rule_list('r');
  for (int i = 0; i < 4; ++i) rule = rule.next();
  ASSERT_EQ(4, rule.length());
  EXPECT_TRUE(rule.stop());
  EXPECT_FALSE(rule.no_hyphen());
  EXPECT_FALSE(rule.end_mark());
  EXPECT_EQ('r', rule.stored_letter(0));
  EXPECT_TRUE(rule.stored_mark(0));
  EXPECT_EQ('i', rule.stored_letter(1));
  EXPECT_FALSE(rule.stored_mark(1));
  EXPECT_EQ('o', rule.stored_letter(2));
  EXPECT_TRUE(rule.stored_mark(2));
}

TEST(RuleList, EveryListEndsWithAZeroByteAndRulesAreMarked) {
  int total = 0;
  for (char c = 'a'; c <= 'z'; ++c) {
    SuffixRule rule = rule_list(c);
    if (rule.bytes == nullptr) continue;
    for (; rule.length() != 0; rule = rule.next()) {
      ++total;
      bool marked = rule.end_mark();
      for (int i = 0; i < rule.stored_count(); ++i) {
        EXPECT_GE(rule.stored_letter(i), 'a') << c;
        EXPECT_LE(rule.stored_letter(i), 'z') << c;
        marked = marked || rule.stored_mark(i);
      }
      EXPECT_TRUE(marked) << "a rule of " << c << " has no mark";
    }
  }
  EXPECT_EQ(500, total);
}

}  // namespace
