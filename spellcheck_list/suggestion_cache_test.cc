/*
 * Checks that the cache answers only for the exact bytes and count a list was added under, and
 * that overfilling it loses words but does not mix up their lists. Both tests go through the
 * public calls alone, comparing what find fills in with what was added.
 */
#include "spellcheck_list/suggestion_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SuggestionList list_of(const std::vector<std::string>& words) {
  SuggestionList list;
  for (const std::string& w : words) list.append(w);
  return list;
}

std::vector<std::string> words_of(const SuggestionList& list) {
  std::vector<std::string> words;
  for (int i = 0; i < list.count(); ++i) words.emplace_back(list[i]);
  return words;
}

TEST(SuggestionCacheTest, KeepsEachWordAndCountApart) {
  SuggestionCache cache;
  SuggestionList out;
  EXPECT_FALSE(cache.find("teh", 5, &out));
  cache.add("teh", 5, list_of({"the", "ten", "tea"}));
  cache.add("teh", 1, list_of({"the"}));
  cache.add("Teh", 5, list_of({"The"}));
  cache.add("xq", 5, list_of({}));
  struct Case {
    std::string typed;
    int max;
    bool kept;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"teh", 5, true, {"the", "ten", "tea"}},
      {"teh", 1, true, {"the"}},
      {"Teh", 5, true, {"The"}},
      {"xq", 5, true, {}},  // no suggestion is an answer kept too
      {"teh", 2, false, {}},
      {"te", 5, false, {}},
      {"tehh", 5, false, {}},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that find empties the list: xq must come back with no words, not
    // with stale.
    out = list_of({"stale"});
    EXPECT_EQ(c.kept, cache.find(c.typed, c.max, &out)) << c.typed << c.max;
    if (c.kept) {
      EXPECT_EQ(c.words, words_of(out)) << c.typed << c.max;
    }
  }
  cache.clear();
  EXPECT_FALSE(cache.find("teh", 5, &out));
}

// Far more words than fit: what is found is always what was added for
// that word, and the last words added are found.
TEST(SuggestionCacheTest, StaysBoundedAndRight) {
  SuggestionCache cache;
  const std::string long_suggestion(29, 's');
  const auto word = [](int i) {
    std::string w = std::to_string(i);
    w.insert(w.begin(), 'w');
    return w;
  };
  // A record with a six-digit number takes 3 + 7 + 9 + 30 + 9 = 58 bytes, so about 108,000 fit in
  // 6 MiB and the block is emptied several times.
  constexpr int kWords = 600000;
  for (int i = 0; i < kWords; ++i) {
    const std::string w = word(i);
    cache.add(w, 20, list_of({w + "a", long_suggestion, w + "b"}));
  }
  SuggestionList out;
  int found = 0;
  for (int i = 0; i < kWords; i += 997) {
    if (!cache.find(word(i), 20, &out)) continue;
    ++found;
    const std::string w = word(i);
    EXPECT_EQ((std::vector<std::string>{w + "a", long_suggestion, w + "b"}),
              words_of(out));
  }
  EXPECT_LT(found, kWords / 997);  // not all kept
  // add clears before it stores, so the newest word survives even when it caused the clearing.
  EXPECT_TRUE(cache.find(word(kWords - 1), 20, &out));
}

}  // namespace
