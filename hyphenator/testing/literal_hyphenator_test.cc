// The literal model's own pieces that the engine has no counterpart of:
// the rules' byte encoding, read through rule_list, the line tokenizer, and
// the closing and sorting of its hyphen list.
#include "hyphenator/testing/literal_hyphenator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    literal::SuffixRule rule = literal::rule_list(c.letter);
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
  literal::SuffixRule rule = literal::rule_list('r');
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
    literal::SuffixRule rule = literal::rule_list(c);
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

TEST(NextToken, CutsAtWhiteSpaceOnly) {
  const std::string line = "\t one,two \x80three\x0B\x0C\rfour  ";
  std::vector<std::string> tokens;
  std::size_t scan = 0;
  std::string_view token;
  while (literal::next_token(line, scan, token)) tokens.emplace_back(token);
  EXPECT_EQ((std::vector<std::string>{"one,two", "\x80three", "four"}), tokens);
  EXPECT_EQ(line.size(), scan);
}

TEST(LiteralHyphenList, ClosesAndSortsWhatTheStagesAppend) {
  literal::HyphenList list;
  list.reset();
  EXPECT_TRUE(list.positions().empty());
  EXPECT_EQ(0u, list.entries[0]);

  // More than 15 positions, appended in descending order.
  for (std::size_t p = 40; p >= 2; p -= 2) list.append(p);
  list.close();
  list.sort();
  std::vector<std::size_t> got(list.positions().begin(),
                               list.positions().end());
  std::vector<std::size_t> expected;
  for (std::size_t p = 2; p <= 40; p += 2) expected.push_back(p);
  EXPECT_EQ(expected, got);
  EXPECT_EQ(0u, list.entries[expected.size()]);

  // Reset empties the list, whatever it held before.
  list.reset();
  list.append(7);
  list.close();
  list.sort();
  ASSERT_EQ(1u, list.positions().size());
  EXPECT_EQ(7u, list.positions()[0]);
}

}  // namespace
