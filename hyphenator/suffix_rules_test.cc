#include "hyphenator/suffix_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hyphenator/testing/literal_hyphenator.h"

namespace {

struct StripResult {
  std::vector<std::size_t> recorded;  // in the order of appending
  Position stem_end;
};

// strip_suffixes of the engine; its list keeps positions in descending
// order, the order in which they are appended.
StripResult Strip(const std::string& word) {
  const Position last = static_cast<Position>(word.size()) - 1;
  WordSpan span{0, last, last};
  PreparedWord prepared;
  HyphenList list;
  EXPECT_TRUE(prepared.prepare(word) && list.reset(word.size()));
  strip_suffixes(prepared, span, list);
  StripResult result{{}, span.stem_end};
  list.for_each([&](Position p) {
    result.recorded.insert(result.recorded.begin(),
                           static_cast<std::size_t>(p));
  });
  return result;
}

// strip_suffixes of the literal model, positions in the order appended.
StripResult LiteralStrip(const std::string& word) {
  const Position last = static_cast<Position>(word.size()) - 1;
  WordSpan span{0, last, last};
  literal::HyphenList list;
  list.reset();
  literal::strip_suffixes(word, span, list);
  return {list.appended(), span.stem_end};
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
    for (auto strip : {Strip, LiteralStrip}) {
      StripResult got = strip(c.word);
      EXPECT_EQ(c.recorded, got.recorded) << c.word;
      EXPECT_EQ(c.stem_end, got.stem_end) << c.word;
    }
  }
}

}  // namespace
