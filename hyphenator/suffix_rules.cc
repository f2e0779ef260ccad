#include "hyphenator/suffix_rules.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "hyphenator/suffix_notation.h"

namespace {

using suffix_notation::kLetters;
using suffix_notation::parsed_list;
using suffix_notation::ParsedList;
using suffix_notation::ParsedRule;

// The rules as strip_suffixes matches them, derived from the readable
// notation. The eight bytes before the stem end e (positions e - 8 to
// e - 1) are read as one 64-bit number; a rule matches when those bytes,
// under the rule's mask, equal its letters before the selecting letter
// (its stored letters), placed where they must lie.
//
// Only the rules that can match the word's last letters are tried. Letters
// are taken by the low five bits of their bytes (1 to 26 for a lowered
// letter, 0 for the zero bytes before the word), so they need no decoding.
// Since no rule is hidden by an earlier one of its list (checked where the
// notation is read), the matching rules of a list at e all end one another,
// and the first of them in stored order is the longest. So the rules are
// tried by length: first those with two or more stored letters, kept by the
// last three letters of the word (in stored order), then the one fallback
// of the last two letters: the first rule with one stored letter equal to
// the letter at e - 1 or with none, which then matches at once.

// Keys made of the codes of two letters: (first << kLetterCodeBits) | second.
constexpr int kPairKeys = kLetterCodes * kLetterCodes;
// The stored letters that the eight bytes before e hold at most.
constexpr int kLoadBytes = 8;
// A block of long rules holds, for each code of the letter at e - 2, the
// start of its rules, and one end: kLetterCodes + 1 entries.
constexpr std::size_t kBlockStarts = kLetterCodes + 1;
// Flags of a rule's action.
constexpr std::uint8_t kStopFlag = 0x01;      // no further ending is taken
constexpr std::uint8_t kNoHyphenFlag = 0x02;  // marks move E, record nothing

struct RulePattern {
  std::uint64_t letters;  // the stored letters, where they must lie
  std::uint64_t mask;     // 0xFF in each byte that holds one
};

struct RuleAction {
  std::uint16_t marks;  // bit i: a mark on position e - i (bit 0: the
                        // selecting letter); 0 for no rule, since every
                        // rule has a mark
  std::uint8_t reach;   // the largest i with a mark
  std::uint8_t flags;   // kStopFlag, kNoHyphenFlag
};

// The shift that brings byte j (from 0, the lowest address) of an 8-byte
// load to the low end of the number.
constexpr int byte_shift(int j) {
  return std::endian::native == std::endian::little ? 8 * j : 8 * (7 - j);
}

// The number of letters of a rule before its selecting letter.
constexpr int stored_count(const ParsedRule& rule) { return rule.count - 1; }

// The code of the stored letter i of a rule.
constexpr int stored_code(const ParsedRule& rule, int i) {
  return rule.letters[i] & static_cast<int>(kLetterCodeMask);
}

// Whether the rule has two or more stored letters, the last of code p and
// the one before it of code pp.
constexpr bool is_long_candidate(const ParsedRule& rule, int p, int pp) {
  const int n = stored_count(rule);
  return n >= 2 && stored_code(rule, n - 1) == p &&
         stored_code(rule, n - 2) == pp;
}

// Whether the rule may be the fallback when the letter before e has code p.
constexpr bool is_fallback_candidate(const ParsedRule& rule, int p) {
  const int n = stored_count(rule);
  return n == 0 || (n == 1 && stored_code(rule, 0) == p);
}

constexpr RuleAction action_of(const ParsedRule& rule) {
  RuleAction action = {0, 0, 0};
  // Letter j of the ending lies at e - (count - 1 - j).
  for (int j = 0; j < rule.count; ++j) {
    if (rule.marks[j]) {
      action.marks = static_cast<std::uint16_t>(action.marks |
                                                (1u << (rule.count - 1 - j)));
    }
  }
  for (int i = 0; i < rule.count; ++i) {
    if (action.marks & (1u << i)) action.reach = static_cast<std::uint8_t>(i);
  }
  action.flags = static_cast<std::uint8_t>(
      (rule.stop ? kStopFlag : 0) | (rule.no_hyphen ? kNoHyphenFlag : 0));
  return action;
}

constexpr RulePattern pattern_of(const ParsedRule& rule) {
  const int n = stored_count(rule);
  RulePattern pattern = {0, 0};
  for (int k = 0; k < n; ++k) {
    // Stored letter k lies at e - (n - k): byte 8 - (n - k) of the load.
    const int shift = byte_shift(kLoadBytes - (n - k));
    pattern.letters |= std::uint64_t{static_cast<std::uint8_t>(rule.letters[k])}
                       << shift;
    pattern.mask |= std::uint64_t{0xFF} << shift;
  }
  return pattern;
}

// Calls visit(rule) for each rule of the list of the letter with code s,
// in stored order.
template <typename Visit>
constexpr void for_each_list_rule(const std::array<ParsedList, kLetters>& lists,
                                  int s, Visit visit) {
  if (s < 1 || s > kLetters) return;
  const ParsedList& list = lists[static_cast<std::size_t>(s - 1)];
  for (int r = 0; r < list.count; ++r) {
    visit(list.rules[static_cast<std::size_t>(r)]);
  }
}

constexpr std::array<ParsedList, kLetters> parse_lists() {
  std::array<ParsedList, kLetters> lists = {};
  for (int s = 0; s < kLetters; ++s) {
    lists[static_cast<std::size_t>(s)] =
        parsed_list(static_cast<char>('a' + s));
  }
  return lists;
}

constexpr std::array<ParsedList, kLetters> kLists = parse_lists();

// Pairs (s, p) with at least one rule of two or more stored letters.
constexpr std::size_t long_key_count() {
  std::size_t count = 0;
  for (int s = 1; s <= kLetters; ++s) {
    std::array<bool, kLetterCodes> seen = {};
    for_each_list_rule(kLists, s, [&](const ParsedRule& rule) {
      const int n = stored_count(rule);
      if (n >= 2) {
        const auto p = static_cast<std::size_t>(stored_code(rule, n - 1));
        count += !seen[p];
        seen[p] = true;
      }
    });
  }
  return count;
}

constexpr std::size_t long_rule_count() {
  std::size_t count = 0;
  for (int s = 1; s <= kLetters; ++s) {
    for_each_list_rule(kLists, s, [&](const ParsedRule& rule) {
      count += stored_count(rule) >= 2;
    });
  }
  return count;
}

constexpr bool rules_fit_the_load() {
  bool fits = true;
  for (int s = 1; s <= kLetters; ++s) {
    for_each_list_rule(kLists, s, [&](const ParsedRule& rule) {
      fits = fits && stored_count(rule) <= kLoadBytes;
    });
  }
  return fits;
}

static_assert(rules_fit_the_load(),
              "every ending must fit the eight bytes before the stem end");

struct RuleTable {
  // For the pair key (s << 5) | p: the block of its rules with two or more
  // stored letters; block 0, which holds none, for a key without such
  // rules. Block b holds, for the letter pp at e - 2, the rules
  // start[kBlockStarts * b + pp] to start[kBlockStarts * b + pp + 1] - 1.
  std::array<std::uint16_t, kPairKeys> long_block = {};
  std::array<std::uint16_t, kBlockStarts*(long_key_count() + 1)> start = {};
  std::array<RulePattern, long_rule_count()> patterns = {};
  std::array<RuleAction, long_rule_count()> actions = {};
  // For the pair key: the fallback rule, or marks 0 for none.
  std::array<RuleAction, kPairKeys> fallback = {};
};

constexpr RuleTable make_rule_table() {
  RuleTable table;
  std::size_t block = 1;  // after the empty block 0
  std::size_t at = 0;
  for (int s = 1; s <= kLetters; ++s) {
    std::array<bool, kLetterCodes> fallback_found = {};
    for_each_list_rule(kLists, s, [&](const ParsedRule& rule) {
      for (int p = 0; p < kLetterCodes; ++p) {
        const auto up = static_cast<std::size_t>(p);
        if (!fallback_found[up] && is_fallback_candidate(rule, p)) {
          table.fallback[static_cast<std::size_t>(s << kLetterCodeBits | p)] =
              action_of(rule);
          fallback_found[up] = true;
        }
      }
    });
    // The rules with two or more stored letters, by the code p of their
    // last stored letter, in stored order.
    std::array<std::array<int, suffix_notation::kMaxListRules>, kLetterCodes>
        by_p = {};
    std::array<int, kLetterCodes> count = {};
    const ParsedList& rules = kLists[static_cast<std::size_t>(s - 1)];
    for (int r = 0; r < rules.count; ++r) {
      const ParsedRule& rule = rules.rules[static_cast<std::size_t>(r)];
      const int n = stored_count(rule);
      if (n < 2) continue;
      const auto p = static_cast<std::size_t>(stored_code(rule, n - 1));
      by_p[p][static_cast<std::size_t>(count[p]++)] = r;
    }
    for (int p = 1; p <= kLetters; ++p) {
      const auto up = static_cast<std::size_t>(p);
      if (count[up] == 0) continue;
      table.long_block[static_cast<std::size_t>(s << kLetterCodeBits | p)] =
          static_cast<std::uint16_t>(block);
      for (int pp = 0; pp < kLetterCodes; ++pp) {
        table.start[kBlockStarts * block + static_cast<std::size_t>(pp)] =
            static_cast<std::uint16_t>(at);
        for (int c = 0; c < count[up]; ++c) {
          const ParsedRule& rule = rules.rules[static_cast<std::size_t>(
              by_p[up][static_cast<std::size_t>(c)])];
          if (is_long_candidate(rule, p, pp)) {
            table.patterns[at] = pattern_of(rule);
            table.actions[at] = action_of(rule);
            ++at;
          }
        }
      }
      table.start[kBlockStarts * block + kLetterCodes] =
          static_cast<std::uint16_t>(at);
      ++block;
    }
  }
  return table;
}

constexpr RuleTable kRules = make_rule_table();

// Spot checks of the derived table: -tion (t marked, i, o, n) and -e/NS.
constexpr std::size_t pair_key(char s, char p) {
  return static_cast<std::size_t>((s & kLetterCodeMask) << kLetterCodeBits |
                                  (p & kLetterCodeMask));
}
static_assert(kRules.fallback[pair_key('e', 'x')].marks == 1 &&
              kRules.fallback[pair_key('e', 'x')].flags ==
                  (kStopFlag | kNoHyphenFlag));
static_assert(kRules.fallback[pair_key('s', 'x')].marks == 1 &&
              kRules.fallback[pair_key('s', 'x')].flags == kNoHyphenFlag);
static_assert(kRules.fallback[pair_key('b', 'a')].marks == 0);
constexpr bool holds_tion() {
  const int block = kRules.long_block[pair_key('n', 'o')];
  if (block == 0) return false;
  const std::size_t at =
      kBlockStarts * static_cast<std::size_t>(block) + ('i' & kLetterCodeMask);
  for (std::size_t k = kRules.start[at]; k < kRules.start[at + 1]; ++k) {
    if (kRules.actions[k].marks == (1u << 3) && kRules.actions[k].reach == 3 &&
        kRules.actions[k].flags == 0 &&
        kRules.patterns[k].mask == (std::endian::native == std::endian::little
                                        ? 0xFFFFFF0000000000u
                                        : 0x0000000000FFFFFFu)) {
      return true;
    }
  }
  return false;
}
static_assert(holds_tion());

}  // namespace

void strip_suffixes(const PreparedWord& word, WordSpan& span,
                    HyphenList& list) {
  const auto* w = reinterpret_cast<const unsigned char*>(word.letters());
  Position e = span.stem_end;
  while (e >= span.first) {
    // Before the first letter stand the pad's zero bytes: key p = 0 has no
    // rules with stored letters, pp = 0 none with two or more.
    const unsigned key = (w[e] & kLetterCodeMask) << kLetterCodeBits |
                         (w[e - 1] & kLetterCodeMask);
    // The rules with two or more stored letters that the last three
    // letters allow, in stored order, each matched by one masked compare;
    // then the fallback.
    const std::size_t at = std::size_t{kRules.long_block[key]} * kBlockStarts +
                           (w[e - 2] & kLetterCodeMask);
    std::size_t k = kRules.start[at];
    const std::size_t end = kRules.start[at + 1];
    std::uint64_t before;
    std::memcpy(&before, w + e - kLoadBytes, sizeof before);
    while (k < end && ((before ^ kRules.patterns[k].letters) &
                       kRules.patterns[k].mask) != 0) {
      ++k;
    }
    const RuleAction* taken =
        k < end ? &kRules.actions[k] : &kRules.fallback[key];
    if (taken->marks == 0) break;
    const RuleAction action = *taken;
    if ((action.flags & kNoHyphenFlag) == 0) {
      for (unsigned marks = action.marks; marks != 0; marks &= marks - 1) {
        const Position p = e - std::countr_zero(marks);
        if (previous_vowel(word, span, p) == kNoVowel) {
          span.stem_end = p - 1;
          return;
        }
        list.append(p);
      }
    }
    e -= action.reach + 1;
    if (action.flags & kStopFlag) break;
  }
  span.stem_end = e;
}
