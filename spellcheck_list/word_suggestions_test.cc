#include "spellcheck_list/word_suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/dict_bytes.h"
#include "suggest/suggest_image_file.h"
#include "suggest/suggest_words.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::TempDir;

constexpr char kDict[] = "cat\ncot\ncut\ndog\nfox\nlazy\nquick\nthe\nthen\n";
constexpr char kLevels[] = "cat 10\ncot 40\ncut 70\nthe 10\n";

// Writes FILE.suggest for the dictionary `dict` and its levels as they are
// in `dir`.
void make_image(const TempDir& dir, const std::string& dict,
                const std::string& levels) {
  const WordSource d = WordSource::of_bytes(dict, false);
  const WordSource l = WordSource::of_bytes(levels, false);
  SuggestWords words{Memory()};
  SuggestWordsImage image;
  ASSERT_TRUE(words.load(d, nullptr, 0, &l));
  ASSERT_TRUE(words.make_image(&image));
  ASSERT_TRUE(save_suggest_image(dir.file("dict.suggest").c_str(), image,
                                 SuggestSources{dict, levels, true}));
}

// The suggestions for each of `typed`, and whether they came from the
// image.
std::vector<std::string> suggest_all(const TempDir& dir,
                                     const std::vector<std::string>& typed,
                                     bool* from_image) {
  DictBytes dict;
  EXPECT_TRUE(dict.open(dir.file("dict").c_str()).ok());
  const std::string path = dir.file("dict");
  WordSuggestions suggestions(dict, path.c_str(), nullptr, 0);
  std::vector<std::string> out;
  for (const std::string& t : typed) {
    SuggestionList list;
    suggestions.suggest(t, 5, &list);
    std::string line = t;
    line += ':';
    for (int i = 0; i < list.count(); ++i) {
      line += ' ';
      line.append(list[i]);
    }
    out.push_back(line);
  }
  *from_image = suggestions.from_image();
  return out;
}

TEST(WordSuggestionsTest, TheImageBesideTheDictionaryIsUsedWhenItNamesIt) {
  // The levels are read through their window and the dictionary mapped,
  // as a run holds them: the image of their bytes is used, one of other
  // bytes is not, and the answers are the same either way.
  const std::vector<std::string> typed = {"cxt", "teh", "Qiuck", "dgo"};
  TempDir dir;
  dir.write("dict", kDict);
  dir.write("dict.levels", kLevels);
  bool from_image = true;
  const std::vector<std::string> from_text =
      suggest_all(dir, typed, &from_image);
  EXPECT_FALSE(from_image);
  ASSERT_EQ("cxt: cat cot cut fox", from_text[0]);

  make_image(dir, kDict, kLevels);
  EXPECT_EQ(from_text, suggest_all(dir, typed, &from_image));
  EXPECT_TRUE(from_image);

  // Levels changed since the image was made: the words come from the text.
  std::string more_levels = kLevels;
  more_levels.append("dog 20\n");
  dir.write("dict.levels", more_levels);
  suggest_all(dir, typed, &from_image);
  EXPECT_FALSE(from_image);
  dir.write("dict.levels", kLevels);
  std::string more_words = kDict;
  more_words.append("zebra\n");
  dir.write("dict", more_words);
  suggest_all(dir, typed, &from_image);
  EXPECT_FALSE(from_image);
}

}  // namespace
