/*
 * Compares suggesters loaded from text with suggesters that adopt a saved and mapped image of the
 * same text, expecting equal answers to the same queries. Pair carries out the whole path: load,
 * make the image, save, map, check, adopt. The other tests alter the sources, the file or the
 * image's parts and look for a refusal, or for queries that run to their end. The random
 * generators have fixed seeds, so a failing round comes back on the next run.
 */
#include "suggest/suggest_image_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/mapping_guard.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "suggest/suggester.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// A suggester of `dict` and `levels` with `accepted`: loaded from the text,
// or adopted from the image of the text without them, saved to a file and
// mapped.
struct Pair {
  // Each early return leaves the later flags false, so the caller's assertions show how far the
  // path got. The word sources are made from the members, not the parameters, so the text they
  // view lives as long as the Pair.
  Pair(const std::string& dict_bytes, const std::string& level_bytes,
       const std::vector<std::string>& accepted_words)
      : dict(dict_bytes), levels(level_bytes), accepted(accepted_words) {
    const WordSource d = WordSource::of_bytes(dict, true);
    const WordSource l = WordSource::of_bytes(levels, true);
    // Empty levels count as none here and in `sources` below; the two must agree, since the header
    // records whether there were levels.
    const WordSource* lp = levels.empty() ? nullptr : &l;
    std::vector<std::string_view> views(accepted.begin(), accepted.end());
    loaded_ok = loaded.load(d, views.data(), views.size(), lp);
    SuggestWords words{Memory()};
    SuggestWordsImage image;
    // The image is made without the accepted words, which adopt is given separately.
    if (!words.load(d, nullptr, 0, lp) || !words.make_image(&image)) return;
    const SuggestSources sources{dict, levels, !levels.empty()};
    path = dir.file("dict.suggest");
    if (!save_suggest_image(path.c_str(), image, sources)) return;
    mapped = file.map(path.c_str(), sources) && file.intact();
    adopted_ok =
        mapped && adopted.adopt(file.image(), views.data(), views.size());
  }

  // Copies the suggestions into strings, so that two results can be compared after their lists are
  // gone.
  static std::vector<std::string> suggest(Suggester& s,
                                          const std::string& typed, int max) {
    SuggestionList list;
    s.suggest(typed, max, &list);
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list[i]);
    return out;
  }

  std::string dict;
  std::string levels;
  std::vector<std::string> accepted;
  TempDir dir;
  std::string path;
  // Declared before `adopted` and so destroyed after it: the mapping outlives the suggester that
  // was given its image.
  MappedSuggestImage file;
  Suggester loaded;
  Suggester adopted;
  bool loaded_ok = false;
  bool mapped = false;
  bool adopted_ok = false;
};

// Gives a length from `shortest` to `longest`. The 18 counts the letters without the closing NUL;
// a and e stand twice and so come up twice as often as the others, and the small alphabet makes
// words close to one another.
std::string random_word(std::mt19937& random, int shortest, int longest) {
  const char letters[] = "aabcdeeiloprstnmAE";
  std::string w(shortest + random() % (longest - shortest + 1), 'a');
  for (char& c : w) c = letters[random() % 18];
  return w;
}

}  // namespace

TEST(SuggestImageFileTest, AnImageAnswersAsTheLoadOfItsText) {
  // Dictionaries in order and not, with repeats and capitals, tokens that
  // are not words and NUL bytes; levels that name words of the dictionary,
  // accepted words and others; accepted words held already, repeated,
  // named by the levels. Then words added to both, through the pass and
  // through the indexes.
  std::mt19937 random(41);
  for (int round = 0; round < 16; ++round) {
    std::vector<std::string> words;
    for (int i = 0, n = 10 + static_cast<int>(random() % 300); i < n; ++i) {
      words.push_back(random_word(random, 1, 12));
    }
    // Rounds 2, 5, 8 and so on keep their words in random order.
    if (round % 3 != 2) {
      std::sort(words.begin(), words.end(),
                [](const std::string& a, const std::string& b) {
                  return compare_words(a, b) < 0;
                });
    }
    std::string dict;
    for (const std::string& w : words) {
      // The length is given because a plain C string would end at the NUL.
      dict += w + (random() % 40 == 0 ? std::string("\0x", 2) : "") + "\n";
      if (random() % 30 == 0) dict += "not-a-word " + w + "\n";
    }
    std::vector<std::string> accepted;
    for (int i = 0, n = static_cast<int>(random() % 100); i < n; ++i) {
      // In turn: a word of the dictionary, a repeat of an accepted word (nothing while there are
      // none), a word one letter over the limit, and a fresh random word.
      switch (random() % 4) {
        case 0:
          accepted.push_back(words[random() % words.size()]);
          break;
        case 1:
          if (!accepted.empty()) {
            accepted.push_back(accepted[random() % accepted.size()]);
          }
          break;
        case 2:
          accepted.push_back(std::string(kMaxWord + 1, 'e'));
          break;
        default:
          accepted.push_back(random_word(random, 2, 9));
      }
    }
    std::string levels;
    // Every fourth round has empty levels, for which Pair passes a null source.
    if (round % 4 != 3) {
      for (const std::string& w : words) {
        if (random() % 2)
          levels += w + " " + std::to_string(random() % 70) + "\n";
      }
      for (const std::string& w : accepted) {
        if (random() % 2)
          levels += w + " " + std::to_string(random() % 70) + "\n";
      }
      for (int i = 0; i < 20; ++i) {
        levels += random_word(random, 3, 8) + " " +
                  std::to_string(random() % 300) + "\n";
      }
    }
    Pair p(dict, levels, accepted);
    ASSERT_TRUE(p.loaded_ok);
    ASSERT_TRUE(p.mapped) << "round " << round;
    ASSERT_TRUE(p.adopted_ok) << "round " << round;
    // Even rounds set 0 and odd ones the largest value. Both suggesters get the same setting, so a
    // difference in answers comes from how their words were obtained.
    const std::uint32_t index_after = round % 2 == 0 ? 0 : ~std::uint32_t{0};
    p.loaded.set_index_after(index_after);
    p.adopted.set_index_after(index_after);
    EXPECT_EQ(p.loaded.word_count(), p.adopted.word_count());
    for (int t = 0; t < 80; ++t) {
      // At queries 19, 39, 59 and 79 both gain the same word, so the queries from there on also
      // cover words added after loading or adopting.
      if (t % 20 == 19) {
        const std::string w = random_word(random, 2, 10);
        ASSERT_TRUE(p.loaded.add_word(w));
        ASSERT_TRUE(p.adopted.add_word(w));
      }
      // One query in four is a random word; the others are dictionary words with one letter
      // removed, unless they have only one.
      std::string typed = t % 4 == 3 ? random_word(random, 1, 14)
                                     : words[random() % words.size()];
      if (t % 4 != 3 && typed.size() > 1)
        typed.erase(random() % typed.size(), 1);
      // The limit cycles by 3 and the kind of query by 4, so each kind meets each limit.
      const int max = std::vector<int>{1, 5, 20}[t % 3];
      ASSERT_EQ(Pair::suggest(p.loaded, typed, max),
                Pair::suggest(p.adopted, typed, max))
          << "round " << round << " typed " << typed;
    }
  }
}

TEST(SuggestImageFileTest, AFileOfOtherBytesIsNotMapped) {
  const std::string dict = "apple\nbanana\ncherry\n";
  const std::string levels = "apple 10\nbanana 20\n";
  Pair p(dict, levels, {});
  ASSERT_TRUE(p.mapped);
  struct Case {
    const char* what;
    std::string dict;
    std::string levels;
    bool has_levels;
  };
  // The changed bytes keep the size the same, so only the hash can tell them apart; the longer
  // dictionary already differs in size.
  const Case cases[] = {
      {"a byte of the dictionary", "apple\nbanana\ncherrz\n", levels, true},
      {"the dictionary longer", dict + "date\n", levels, true},
      {"a byte of the levels", dict, "apple 10\nbanana 21\n", true},
      {"no levels", dict, "", false},
  };
  for (const Case& c : cases) {
    MappedSuggestImage other;
    EXPECT_FALSE(other.map(p.path.c_str(),
                           SuggestSources{c.dict, c.levels, c.has_levels}))
        << c.what;
  }
  // A file cut short, and one that is not such a file.
  const std::string whole = read_file(p.path);
  // 0 and 50 bytes are less than the header, which takes 8 + 16 * 8 = 136. One byte short leaves
  // the header whole, so the refusal must come from the bounds of a part.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{50}, whole.size() - 1}) {
    write_file(p.path, whole.substr(0, size));
    MappedSuggestImage cut;
    EXPECT_FALSE(cut.map(p.path.c_str(), SuggestSources{dict, levels, true}))
        << size;
  }
  // A byte of the parts changed: mapped, but not intact.
  std::string changed = whole;
  changed[whole.size() - 5] ^= 1;
  write_file(p.path, changed);
  MappedSuggestImage other_parts;
  // map compares only what the header records, so the altered byte does not stop it; intact hashes
  // the parts and finds the difference.
  EXPECT_TRUE(
      other_parts.map(p.path.c_str(), SuggestSources{dict, levels, true}));
  EXPECT_FALSE(other_parts.intact());
  MappedSuggestImage missing;
  EXPECT_FALSE(missing.map(p.dir.file("none").c_str(),
                           SuggestSources{dict, levels, true}));
}

TEST(SuggestImageFileTest, AHostileImageIsReadWithinItsBytes) {
  // Random bytes over the parts of a good image: adopt refuses it, or the
  // words it holds answer queries and take added words, reading only the
  // image (the sanitizers watch).
  std::string dict;
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) dict += random_word(random, 1, 12) + "\n";
  SuggestWords words{Memory()};
  const WordSource d = WordSource::of_bytes(dict, true);
  const WordSource l = WordSource::of_bytes("aab 10\nzz 3\n", true);
  ASSERT_TRUE(words.load(d, nullptr, 0, &l));
  SuggestWordsImage image;
  ASSERT_TRUE(words.make_image(&image));
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    // Fresh copies each round, so damage does not build up and the good image stays as it was.
    std::string parts[4] = {
        std::string(image.records), std::string(image.sounds),
        std::string(image.unheld_levels), std::string(image.cells)};
    std::string& part = parts[random() % 4];
    for (int k = 1 + static_cast<int>(random() % 4); k > 0 && !part.empty();
         --k) {
      part[random() % part.size()] = static_cast<char>(random());
    }
    // About one round in eight also cuts the part short, to anything from empty to one byte less.
    if (random() % 8 == 0 && !part.empty()) part.resize(random() % part.size());
    // The word count and the levels flag are kept from the good image, so they may no longer fit
    // the damaged parts.
    SuggestWordsImage hostile = image;
    hostile.records = parts[0];
    hostile.sounds = parts[1];
    hostile.unheld_levels = parts[2];
    hostile.cells = parts[3];
    Suggester s;
    const std::string_view accepted[] = {"aab", "quux", "zz"};
    // The image comes straight from memory with no hash compared, so adopt has only its own checks
    // to go by.
    if (!s.adopt(hostile, accepted, 3)) {
      ++refused;
      continue;
    }
    s.set_index_after(round % 2 == 0 ? 0 : ~std::uint32_t{0});
    SuggestionList list;
    // The answers are not compared, since damaged words may give any; what matters is that each
    // query returns.
    for (const char* typed : {"aab", "eeeeeeeeeeeeee", "lmp", "zz"}) {
      s.suggest(typed, 20, &list);
    }
    EXPECT_TRUE(s.add_word("quuxes"));
    s.suggest("quuxe", 20, &list);
  }
  // Shows that the damage was sometimes enough for adopt to notice, so the refusal path really
  // ran.
  EXPECT_GT(refused, 0);
}
