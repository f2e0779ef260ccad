#include "suggest/suggester.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "checker/dict_bytes.h"
#include "checker/dict_tokens.h"
#include "suggest/testing/plain_suggester.h"

namespace {

// A suggester loaded from `dict` (and `levels`, `accepted`).
struct Loaded {
  explicit Loaded(const std::string& dict, const std::string& levels = "",
                  std::vector<std::string> accepted_words = {},
                  const Memory& memory = Memory(),
                  bool dict_by_function = false)
      : dict_bytes(dict),
        level_bytes(levels),
        suggester(memory),
        accepted(std::move(accepted_words)) {
    // Through a function, the words are counted before they are loaded.
    const WordSource dict_words =
        dict_by_function
            ? WordSource::of_function(
                  [](void* bytes, WordSource::Visit visit, void* context) {
                    WordSource::of_bytes(*static_cast<std::string*>(bytes),
                                         true)
                        .for_each([&](std::string_view token) {
                          visit(token, context);
                        });
                  },
                  &dict_bytes)
            : WordSource::of_bytes(dict_bytes, true);
    const WordSource level_words = WordSource::of_bytes(level_bytes, true);
    std::vector<std::string_view> views(accepted.begin(), accepted.end());
    ok = suggester.load(dict_words, views.data(), views.size(),
                        levels.empty() ? nullptr : &level_words);
  }
  std::vector<std::string> suggest(const std::string& typed, int max = 5) {
    SuggestionList list;
    const int n = suggester.suggest(typed, max, &list);
    EXPECT_EQ(n, list.count());
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list[i]);
    return out;
  }

  std::string dict_bytes;
  std::string level_bytes;
  Suggester suggester;
  std::vector<std::string> accepted;
  bool ok = false;
};

std::string first(const std::vector<std::string>& v) {
  return v.empty() ? std::string("(none)") : v[0];
}

constexpr char kFruit[] =
    "apple\nbanana\ncherry\ndate\nelderberry\nfig\ngrape\nlemon\nmango\n"
    "melon\norange\npapaya\npeach\npear\nplum\nquince\nraspberry\n";

TEST(SuggesterTest, EachEditKindFindsTheWord) {
  Loaded s(kFruit);
  ASSERT_TRUE(s.ok);
  struct Case {
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"bananna", "banana"},  // insertion
      {"banna", "banana"},    // deletion
      {"banena", "banana"},   // substitution
      {"bnaana", "banana"},   // swap
      {"chery", "cherry"},    // a doubled letter typed once
      {"appple", "apple"},    // tripled
      {"rasberry", "raspberry"}, {"eldreberry", "elderberry"},
      {"qince", "quince"},  // the first letters
      {"pappaya", "papaya"},     {"grpae", "grape"},
      {"orangee", "orange"},  // at the end
      {"xapple", "apple"},    // at the start
      {"aplpe", "apple"},        {"ornge", "orange"},
      {"lmeon", "lemon"},        {"rsapbery", "raspberry"},  // two edits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, first(s.suggest(c.typed))) << c.typed;
  }
}

TEST(SuggesterTest, CloserWordsFirst) {
  Loaded s("pear\npeach\nplum\npeal\npeat\npea\n");
  ASSERT_TRUE(s.ok);
  const std::vector<std::string> got = s.suggest("peag", 6);
  ASSERT_FALSE(got.empty());
  // Every word one edit away comes before every word two edits away.
  bool far_seen = false;
  for (const std::string& w : got) {
    const bool far = edit_distance(w, "peag") > 1;
    EXPECT_FALSE(far_seen && !far) << w;
    far_seen |= far;
  }
}

TEST(SuggesterTest, SoundAlikeWordsBeyondTwoEdits) {
  // Four edits from the typed words, but spelt as they sound.
  Loaded s("philosophy\nfilters\nfilms\nknowledge\nnoble\npolish\n");
  ASSERT_TRUE(s.ok);
  EXPECT_GT(edit_distance("philosophy", "filosofy"), 3);
  EXPECT_EQ("philosophy", first(s.suggest("filosofy")));
  EXPECT_EQ("philosophy", first(s.suggest("filosophy")));
}

TEST(SuggesterTest, NothingWhenNothingIsNear) {
  Loaded s(kFruit);
  ASSERT_TRUE(s.ok);
  EXPECT_TRUE(s.suggest("xylophonic").empty());
  EXPECT_TRUE(s.suggest("zzz").empty());
}

TEST(SuggesterTest, TypedCaseKept) {
  Loaded s("the\nthen\nParis\nNASA\niPhone\n");
  ASSERT_TRUE(s.ok);
  struct Case {
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"teh", "the"},       {"Teh", "The"},       {"TEH", "THE"},
      {"tHe", "the"},  // mixed: as the dictionary writes it
      {"pariss", "Paris"},  {"Pariss", "Paris"},  {"PARISS", "PARIS"},
      {"nasaa", "NASA"},    {"Nasaa", "NASA"},    {"iphnoe", "iPhone"},
      {"Iphnoe", "IPhone"}, {"IPHNOE", "IPHONE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, first(s.suggest(c.typed))) << c.typed;
  }
}

TEST(SuggesterTest, WordsThatTheCaseMakesAlikeComeOnce) {
  Loaded s("Polish\npolish\npolis\n");
  ASSERT_TRUE(s.ok);
  const std::vector<std::string> got = s.suggest("POLSH");
  EXPECT_EQ(1, std::count(got.begin(), got.end(), "POLISH"));
  const std::vector<std::string> lower = s.suggest("polsh");
  ASSERT_GE(lower.size(), 2u);
  // Lower case typed: the word without capitals first.
  EXPECT_EQ("polish", lower[0]);
  EXPECT_EQ("Polish", lower[1]);
}

TEST(SuggesterTest, TiesInDictionaryOrder) {
  // Folded alike, so equal in cost: the first in the dictionary first.
  for (const auto& order :
       std::vector<std::vector<std::string>>{{"SAM", "Sam"}, {"Sam", "SAM"}}) {
    Loaded s(order[0] + "\n" + order[1] + "\n");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(order, s.suggest("Smaa")) << order[0];
  }
}

TEST(SuggesterTest, CommonnessDecidesBetweenNearWords) {
  // "barx" is one substitution from both; the more common word first.
  const std::string dict = "bark\nbarn\n";
  Loaded bark_common(dict, "bark 10\nbarn 70\n");
  Loaded barn_common(dict, "barn 10\nbark 70\n");
  ASSERT_TRUE(bark_common.ok && barn_common.ok);
  EXPECT_EQ("bark", first(bark_common.suggest("barx")));
  EXPECT_EQ("barn", first(barn_common.suggest("barx")));
}

TEST(SuggesterTest, LevelsFileLinesThatAreNotWordAndSize) {
  // Bad lines are skipped; the good ones still count.
  Loaded s("bark\nbarn\n",
           "barn\n\nbark x\nnope 10\n999\nbark 300\nbarn 10 extra\n");
  ASSERT_TRUE(s.ok);
  EXPECT_EQ("barn", first(s.suggest("barx")));
}

TEST(SuggesterTest, AcceptedWordsSuggested) {
  Loaded s(kFruit, "", {"kubernetes", "apple", "it's", ""});
  ASSERT_TRUE(s.ok);
  EXPECT_EQ("kubernetes", first(s.suggest("kubernetse")));
  EXPECT_EQ("apple", first(s.suggest("appel")));
  // Only the dictionary's apple, once.
  const std::vector<std::string> got = s.suggest("appel", 20);
  EXPECT_EQ(1, std::count(got.begin(), got.end(), "apple"));
}

TEST(SuggesterTest, NothingOutsideTheDictionary) {
  // Tokens that are not words (punctuation, too long) are never suggested,
  // and every suggestion for any typo is a dictionary word.
  const std::string too_long(kMaxWord + 1, 'a');
  std::string dict = kFruit;
  dict += "don't\nban-ana\n" + too_long + "\n";
  Loaded s(dict, "", {"plumb"});
  ASSERT_TRUE(s.ok);
  std::set<std::string> words;
  {
    std::string w;
    for (char c : std::string(kFruit)) {
      if (c == '\n') {
        words.insert(w);
        w.clear();
      } else {
        w += c;
      }
    }
    words.insert("plumb");
  }
  std::mt19937 random(5);
  for (const std::string& w : words) {
    for (int i = 0; i < 30; ++i) {
      std::string t = w;
      const std::size_t at = random() % t.size();
      switch (random() % 4) {
        case 0:
          t.insert(at, 1, static_cast<char>('a' + random() % 26));
          break;
        case 1:
          t.erase(at, 1);
          break;
        case 2:
          t[at] = static_cast<char>('a' + random() % 26);
          break;
        default:
          if (at + 1 < t.size()) std::swap(t[at], t[at + 1]);
      }
      for (const std::string& got : s.suggest(t, 20)) {
        EXPECT_TRUE(words.count(got)) << t << " -> " << got;
      }
    }
  }
  EXPECT_TRUE(s.suggest("dont").empty() || s.suggest("dont")[0] != "don't");
  EXPECT_TRUE(s.suggest(std::string(kMaxWord, 'a')).empty());
}

TEST(SuggesterTest, LimitsOfTheQuery) {
  Loaded s(kFruit);
  ASSERT_TRUE(s.ok);
  SuggestionList list;
  EXPECT_EQ(0, s.suggester.suggest("", 5, &list));
  EXPECT_EQ(0, s.suggester.suggest("banan", 0, &list));
  EXPECT_EQ(0, s.suggester.suggest(std::string(kMaxWord + 1, 'a'), 5, &list));
  EXPECT_EQ(1, s.suggester.suggest("banan", 1, &list));
  EXPECT_EQ("banana", list[0]);
  // More than a list holds is as many as it holds.
  std::string many;
  for (char a = 'a'; a <= 'z'; ++a) many += std::string("b") + a + "t\n";
  Loaded m(many);
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(SuggestionList::kMaxCount, m.suggester.suggest("bxt", 100, &list));
  // A word the dictionary holds is its own first suggestion.
  EXPECT_EQ("banana", first(s.suggest("banana")));
}

TEST(SuggesterTest, EmptyDictionaryGivesNoSuggestions) {
  Loaded s("  \n\n don't \n");
  EXPECT_FALSE(s.ok);
  EXPECT_FALSE(s.suggester.loaded());
  EXPECT_TRUE(s.suggest("apple").empty());
}

TEST(SuggesterTest, DictionaryThroughTheWindow) {
  // A dictionary read through a small window gives the same words.
  char name[] = "/tmp/suggester_testXXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  std::string dict;
  for (int i = 0; i < 2000; ++i) {
    dict += "word" + std::to_string(i) + "\n";
  }
  dict += kFruit;
  ASSERT_EQ(static_cast<ssize_t>(dict.size()),
            write(fd, dict.data(), dict.size()));
  close(fd);
  DictBytes window;
  ASSERT_TRUE(window.open(name, DictBytes::Mode::kWindow, 64).ok());
  const WordSource words = WordSource::of_function(
      [](void* source, WordSource::Visit visit, void* context) {
        DictToken token;
        std::uint64_t pos = 0;
        while (next_token(*static_cast<DictBytes*>(source), &pos, &token)) {
          visit(token.cut ? std::string_view() : token.word, context);
        }
      },
      &window);
  Suggester suggester;
  ASSERT_TRUE(suggester.load(words, nullptr, 0, nullptr));
  unlink(name);
  EXPECT_EQ(2000u + 17u, suggester.word_count());
  SuggestionList list;
  ASSERT_GT(suggester.suggest("rasberry", 5, &list), 0);
  EXPECT_EQ("raspberry", list[0]);
  ASSERT_GT(suggester.suggest("wrod1999", 5, &list), 0);
  EXPECT_EQ("word1999", list[0]);
}

// Memory that fails from its `fail_at`-th block on, and counts what is
// still held.
struct FailingMemory {
  int calls = 0;
  int fail_at = -1;
  int held = 0;
  static void* allocate(std::size_t bytes, void* context) {
    auto* m = static_cast<FailingMemory*>(context);
    if (m->calls++ == m->fail_at) return nullptr;
    ++m->held;
    return std::malloc(bytes);
  }
  static void release(void* block, void* context) {
    --static_cast<FailingMemory*>(context)->held;
    std::free(block);
  }
  Memory memory() { return Memory{allocate, release, this}; }
};

TEST(SuggesterTest, EveryAllocationFailureGivesNoSuggestions) {
  FailingMemory count;
  {
    Loaded s(kFruit, "apple 10\n", {"kiwi"}, count.memory());
    ASSERT_TRUE(s.ok);
  }
  EXPECT_EQ(0, count.held);
  ASSERT_GT(count.calls, 3);
  for (int k = 0; k < count.calls; ++k) {
    FailingMemory m;
    m.fail_at = k;
    {
      Loaded s(kFruit, "apple 10\n", {"kiwi"}, m.memory());
      EXPECT_FALSE(s.ok) << "allocation " << k;
      EXPECT_FALSE(s.suggester.loaded());
      EXPECT_TRUE(s.suggest("banan").empty());
    }
    EXPECT_EQ(0, m.held) << "allocation " << k;
  }
}

TEST(SuggesterTest, IndexesThatCannotBeMadeLeaveTheAnswers) {
  // The allocations after the load are those of the indexes, made on the
  // first query, and of the sound strings' index, made for a word far from
  // every spelling; when one fails, the pass over the records answers.
  const std::string dict =
      std::string(kFruit) + "philosophy\nfilters\nknowledge\nnoble\n";
  const std::vector<std::string> typed = {"filosofy", "banan",    "nollege",
                                          "zzzz",     "filosofy", "peech"};
  FailingMemory count;
  std::vector<std::vector<std::string>> answers;
  int load_calls = 0;
  {
    Loaded s(dict, "apple 10\n", {"kiwi"}, count.memory());
    ASSERT_TRUE(s.ok);
    load_calls = count.calls;
    s.suggester.set_index_after(0);
    for (const std::string& t : typed) answers.push_back(s.suggest(t));
    EXPECT_TRUE(s.suggester.indexed());
  }
  EXPECT_EQ("philosophy", first(answers[0]));
  ASSERT_GT(count.calls, load_calls + 2);
  for (int k = load_calls; k < count.calls; ++k) {
    FailingMemory m;
    m.fail_at = k;
    {
      Loaded s(dict, "apple 10\n", {"kiwi"}, m.memory());
      ASSERT_TRUE(s.ok);
      s.suggester.set_index_after(0);
      for (std::size_t i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(answers[i], s.suggest(typed[i]))
            << "allocation " << k << " typed " << typed[i];
      }
    }
    EXPECT_EQ(0, m.held) << "allocation " << k;
  }
}

TEST(SuggesterTest, AgreesWithThePlainModel) {
  // Dictionaries of many near words (few letters), some with capitals,
  // repeated, accepted or with levels, in order or not; typos of their
  // words and words of no dictionary; every count of suggestions. Each
  // through the pass over the records, through the indexes, and through
  // the pass then the indexes.
  std::mt19937 random(11);
  const char letters[] = "aabcdeeiloprstnm";
  const auto word = [&](int shortest, int longest) {
    std::string w(shortest + random() % (longest - shortest + 1), 'a');
    for (char& c : w) c = letters[random() % 16];
    return w;
  };
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> words;
    const int count = 5 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
      std::string w = word(1, round % 4 == 0 ? 14 : 9);
      if (random() % 10 == 0) w[0] = static_cast<char>(w[0] - 0x20);
      words.push_back(w);
      if (random() % 20 == 0) words.push_back(w);  // repeated
    }
    if (round % 3 != 2) {
      std::sort(words.begin(), words.end(),
                [](const std::string& a, const std::string& b) {
                  return compare_words(a, b) < 0;
                });
    }
    std::string dict;
    for (const std::string& w : words) dict += w + (random() % 5 ? "\n" : " ");
    std::vector<std::string> accepted;
    // Sometimes more than are looked for one by one, some of them
    // dictionary words.
    for (int i = static_cast<int>(round % 7 == 6 ? 70 : random() % 4); i > 0;
         --i) {
      accepted.push_back(random() % 3 ? word(3, 8)
                                      : words[random() % words.size()]);
    }
    std::string levels;
    const bool with_levels = round % 2 == 0;
    if (with_levels) {
      for (const std::string& w : words) {
        if (random() % 4) {
          levels += w + " " + std::to_string(10 + 5 * (random() % 18)) + "\n";
        }
      }
    }
    const std::uint32_t index_after =
        std::vector<std::uint32_t>{0, 30, ~std::uint32_t{0}}[round % 5 % 3];
    Loaded engine(dict, levels, accepted);
    ASSERT_TRUE(engine.ok);
    engine.suggester.set_index_after(index_after);
    const PlainSuggester model(dict, accepted, with_levels ? &levels : nullptr);
    for (int t = 0; t < 60; ++t) {
      std::string typed;
      if (t % 6 == 5) {
        typed = word(1, 12);
      } else {
        typed = words[random() % words.size()];
        for (int e = 1 + static_cast<int>(random() % 4); e > 0; --e) {
          const std::size_t at = random() % (typed.size() + 1);
          switch (random() % 4) {
            case 0:
              typed.insert(at, 1, letters[random() % 16]);
              break;
            case 1:
              if (at < typed.size()) typed.erase(at, 1);
              break;
            case 2:
              if (at < typed.size()) typed[at] = letters[random() % 16];
              break;
            default:
              if (at + 1 < typed.size()) std::swap(typed[at], typed[at + 1]);
          }
        }
        if (typed.empty()) typed = "a";
      }
      if (t % 7 == 3) {
        for (char& c : typed) c = static_cast<char>(fold_byte(c) - 0x20);
      }
      const int max = std::vector<int>{1, 5, 10, 20}[t % 4];
      ASSERT_EQ(model.suggest(typed, max), engine.suggest(typed, max))
          << "round " << round << " typed " << typed << " max " << max
          << (engine.suggester.indexed() ? " indexed" : " by the pass");
    }
    EXPECT_EQ(index_after != ~std::uint32_t{0}, engine.suggester.indexed());
  }
}

TEST(SuggesterTest, LoadAgainReplacesTheWords) {
  Loaded s(kFruit);
  ASSERT_TRUE(s.ok);
  const WordSource other = WordSource::of_bytes("carrot\npotato\n", false);
  ASSERT_TRUE(s.suggester.load(other, nullptr, 0, nullptr));
  EXPECT_EQ(2u, s.suggester.word_count());
  EXPECT_EQ("potato", first(s.suggest("potatoe")));
  EXPECT_TRUE(s.suggest("bananna").empty());
}

TEST(SuggesterTest, ManyQueriesKeepTheirOwnCounts) {
  // Short words meet many candidates each; every query starts afresh.
  std::string dict;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      dict += std::string(1, a) + b + "\n";
      dict += std::string(1, a) + b + "s\n";
    }
  }
  Loaded s(dict);
  ASSERT_TRUE(s.ok);
  for (int i = 0; i < 3; ++i) {
    for (const char* typed : {"q", "qz", "qzs", "zzzz"}) {
      const std::vector<std::string> got = s.suggest(typed, 20);
      EXPECT_EQ(20u, got.size()) << typed;
      EXPECT_EQ(got.size(),
                std::set<std::string>(got.begin(), got.end()).size());
    }
  }
}

}  // namespace

namespace {

// A typo of `word`: up to three random edits over `letters`.
std::string typo_of(std::string word, const char* letters, int letter_count,
                    std::mt19937& random) {
  for (int e = 1 + static_cast<int>(random() % 3); e > 0; --e) {
    const std::size_t at = random() % (word.size() + 1);
    switch (random() % 4) {
      case 0:
        word.insert(at, 1, letters[random() % letter_count]);
        break;
      case 1:
        if (at < word.size()) word.erase(at, 1);
        break;
      case 2:
        if (at < word.size()) word[at] = letters[random() % letter_count];
        break;
      default:
        if (at + 1 < word.size()) std::swap(word[at], word[at + 1]);
    }
  }
  return word.empty() ? std::string("a") : word;
}

}  // namespace

TEST(SuggesterTest, AddedWordsAnswerAsALoadWithThem) {
  // Words added one by one, between queries, against a suggester loaded
  // with them last: new words, words held already (and their other case),
  // words named by the levels, tokens that are not words. The grown one
  // answers through the pass, then through indexes made before the words
  // came (the sound strings' index too), and past the ids its indexes were
  // made for (a small dictionary that grows many times over).
  std::mt19937 random(23);
  const char letters[] = "aabcdeeiloprstnm";
  const auto word = [&](int shortest, int longest) {
    std::string w(shortest + random() % (longest - shortest + 1), 'a');
    for (char& c : w) c = letters[random() % 16];
    return w;
  };
  for (int round = 0; round < 24; ++round) {
    std::vector<std::string> words;
    const int count =
        round % 4 == 3 ? 3 : 20 + static_cast<int>(random() % 200);
    for (int i = 0; i < count; ++i) {
      std::string w = word(1, 10);
      if (random() % 10 == 0) w[0] = static_cast<char>(w[0] - 0x20);
      words.push_back(w);
    }
    if (round % 3 != 2) {
      std::sort(words.begin(), words.end(),
                [](const std::string& a, const std::string& b) {
                  return compare_words(a, b) < 0;
                });
    }
    std::string dict;
    for (const std::string& w : words) dict += w + "\n";
    std::vector<std::string> added;
    for (int i = 0; i < 60; ++i) {
      switch (random() % 8) {
        case 0:
          added.push_back(words[random() % words.size()]);
          break;
        case 1: {
          std::string w = words[random() % words.size()];
          w[0] = static_cast<char>(w[0] ^ 0x20);
          added.push_back(w);
          break;
        }
        case 2:
          added.push_back(random() % 2 ? "not-a-word"
                                       : std::string(kMaxWord + 1, 'e'));
          break;
        case 3:
          if (!added.empty()) added.push_back(added[random() % added.size()]);
          break;
        default:
          added.push_back(word(2, 11));
      }
    }
    std::string levels;
    const bool with_levels = round % 2 == 0;
    if (with_levels) {
      for (const std::string& w : words) {
        if (random() % 3)
          levels += w + " " + std::to_string(random() % 70) + "\n";
      }
      for (const std::string& w : added) {
        if (random() % 2)
          levels += w + " " + std::to_string(random() % 70) + "\n";
      }
    }
    const std::vector<std::string> accepted = {word(3, 6), word(3, 6)};
    Loaded grown(dict, levels, accepted, Memory(), round % 2 == 1);
    ASSERT_TRUE(grown.ok);
    grown.suggester.set_index_after(round % 3 == 0   ? ~std::uint32_t{0}
                                    : round % 3 == 1 ? 0
                                                     : 5);
    std::vector<std::string> all = accepted;
    std::vector<std::string> known = words;
    for (std::size_t a = 0; a < added.size(); ++a) {
      ASSERT_TRUE(grown.suggester.add_word(added[a]));
      all.push_back(added[a]);
      known.push_back(added[a]);
      if (a % 10 != 9) {
        // A query between the words, typed near an added word or a far one.
        grown.suggest(random() % 2 ? typo_of(added[a], letters, 16, random)
                                   : word(8, 12));
        continue;
      }
      Loaded reloaded(dict, levels, all);
      ASSERT_TRUE(reloaded.ok);
      EXPECT_EQ(reloaded.suggester.word_count(), grown.suggester.word_count())
          << "round " << round << " after " << a + 1;
      for (int t = 0; t < 30; ++t) {
        const std::string typed =
            t % 5 == 4
                ? word(1, 12)
                : typo_of(known[random() % known.size()], letters, 16, random);
        const int max = std::vector<int>{1, 5, 20}[t % 3];
        ASSERT_EQ(reloaded.suggest(typed, max), grown.suggest(typed, max))
            << "round " << round << " after " << a + 1 << " typed " << typed
            << (grown.suggester.indexed() ? " indexed" : " by the pass");
      }
    }
  }
}

TEST(SuggesterTest, AnAddedWordThatMemoryRefusesLeavesTheAnswers) {
  // Each allocation of add_word fails in turn (the records are loaded
  // without room to spare), through the pass and through the indexes: a
  // word refused leaves the answers of the words before it, a word taken
  // gives those of a load with it (indexes that could not take it are made
  // again).
  const std::vector<std::string> typed = {"banan", "kiwii", "zzzzzzz",
                                          "grapefrut", "peech"};
  for (const std::uint32_t index_after : {~std::uint32_t{0}, 0u}) {
    int first_call = -1;
    for (int k = 0;; ++k) {
      FailingMemory m;
      bool failed_at_k = false;
      {
        Loaded s(kFruit, "apple 10\ngrapefruit 20\n", {"kiwi"}, m.memory(),
                 true);
        ASSERT_TRUE(s.ok);
        s.suggester.set_index_after(index_after);
        for (const std::string& t : typed) s.suggest(t);  // the indexes
        if (first_call < 0) first_call = m.calls;
        m.fail_at = first_call + k;
        std::vector<std::string> taken = {"kiwi"};
        for (const char* w : {"grapefruit", "kiwis", "Peaches"}) {
          if (s.suggester.add_word(w)) taken.push_back(w);
        }
        failed_at_k = m.calls > m.fail_at;
        Loaded reloaded(kFruit, "apple 10\ngrapefruit 20\n", taken);
        for (const std::string& t : typed) {
          EXPECT_EQ(reloaded.suggest(t), s.suggest(t))
              << "allocation " << k << " typed " << t;
        }
      }
      EXPECT_EQ(0, m.held) << "allocation " << k;
      if (!failed_at_k) break;
    }
  }
}
