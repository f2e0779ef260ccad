// The case rules of spellcheck-list's default mode, through the built
// program: every case of a word typed against a dictionary, and against a
// list of accepted words, compared with the rule as the list model states
// it; --strict folds case as spellcheck does; suggestions for a case
// error offer the right case first.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "spellcheck_list/testing/list_model.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kList = SPELLCHECK_LIST_PATH;

// Names, abbreviations and words of other mixes beside common words, and
// words that a list holds in two spellings.
const std::vector<std::string> kEntries = {
    "order",  "Oder", "NATO", "iPhone", "McDonald", "polish",
    "Polish", "a",    "I",    "waring", "Waring",   "pinter",
    "Pinter", "OT",   "the",  "ABCs",   "eBay",     "x"};

// The ways a word may be typed: as spelt, in lower case, with a first
// capital, in capitals, and two mixes.
std::vector<std::string> typings(const std::string& word) {
  std::string lower = list_model_folded(word);
  std::string title = lower;
  title[0] = list_model_upper(title.substr(0, 1))[0];
  std::vector<std::string> out = {word, lower, title, list_model_upper(word)};
  if (word.size() > 1) {
    std::string mix = lower;
    mix[1] = list_model_upper(mix.substr(1, 1))[0];
    out.push_back(mix);  // oRder
    std::string upper_first_two = title;
    upper_first_two[1] = list_model_upper(upper_first_two.substr(1, 1))[0];
    out.push_back(upper_first_two);  // ORder, THe
  }
  return out;
}

// The entries as a dictionary: sorted in the checker's order (folded,
// stable, so the spellings of a word keep their order).
std::string as_dictionary(std::vector<std::string> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::string& a, const std::string& b) {
                     return list_model_folded(a) < list_model_folded(b);
                   });
  std::string out;
  for (const std::string& e : entries) out += e + "\n";
  return out;
}

class CaseTest : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args,
                const std::string& input) {
    RunOptions options;
    options.cwd = dir_.path();
    options.input = input;
    options.environment = {"HOME=" + dir_.path(), "SPELLCHECK_DICT",
                           "XDG_CACHE_HOME"};
    return run_program(kList, args, options);
  }
  TempDir dir_;
};

TEST_F(CaseTest, EveryTypingAgainstTheDictionaryAndAnAcceptedList) {
  // A typing with a capital after a small letter is an identifier's
  // parts (oRder: o, Rder), judged part by part: left out here.
  const auto camel = [](const std::string& t) {
    for (std::size_t i = 1; i < t.size(); ++i) {
      if (t[i] >= 'A' && t[i] <= 'Z' && t[i - 1] >= 'a' && t[i - 1] <= 'z') {
        return true;
      }
    }
    return false;
  };
  std::set<std::string> typed;
  for (const std::string& e : kEntries) {
    for (const std::string& t : typings(e)) {
      if (!camel(t)) typed.insert(t);
    }
  }
  std::string text;
  for (const std::string& t : typed) text += t + "\n";
  std::string expected;
  for (const std::string& t : typed) {
    if (!model_case_accepts(t, kEntries)) expected += t + "\n";
  }
  // Some of each kind are listed and some not.
  ASSERT_NE(std::string::npos, expected.find("\noder\n"));
  ASSERT_NE(std::string::npos, expected.find("\nTHe\n"));
  ASSERT_EQ(std::string::npos, expected.find("\nORDER\n"));
  dir_.write("dict", as_dictionary(kEntries));
  dir_.write("other", "zzz\n");
  std::string accepted;
  for (const std::string& e : kEntries) accepted += e + "\n";
  dir_.write("words", accepted);
  struct Way {
    std::string name;
    std::vector<std::string> args;
  };
  const Way ways[] = {
      {"the dictionary", {"-w", "--dict=dict"}},
      {"a list of --accept", {"-w", "--dict=other", "--accept=words"}},
      {"the personal list", {"-w", "--dict=other", "-p", "words"}},
  };
  for (const Way& w : ways) {
    const RunResult r = run(w.args, text);
    EXPECT_EQ(expected, r.out) << w.name;
    EXPECT_EQ("", r.err) << w.name;
    EXPECT_EQ(1, r.status) << w.name;
  }
  // --strict folds case: none of them is listed.
  const RunResult strict = run({"-w", "--strict", "--dict=dict"}, text);
  EXPECT_EQ("", strict.out);
  EXPECT_EQ(0, strict.status);
}

TEST_F(CaseTest, TheTypedWordsOfTheExample) {
  // Names and abbreviations one edit from a common word do not hide a
  // typo typed in lower case, nor does a word's case hide a mix.
  dir_.write("dict", as_dictionary({"in", "order", "Oder", "to", "fix", "the",
                                    "warning", "Waring", "OT", "or", "pointer",
                                    "Pinter", "end"}));
  const RunResult r =
      run({"-w"}, "in oder to fix the waring, ot the pinter, THe end\n");
  EXPECT_EQ("oder\nwaring\not\npinter\nTHe\n", r.out);
  EXPECT_EQ(1, r.status);
}

TEST_F(CaseTest, SuggestionsForACaseErrorOfferTheRightCaseFirst) {
  dir_.write("dict", as_dictionary({"Oder", "order", "the", "The", "NATO",
                                    "nation", "iPhone", "phone"}));
  struct Case {
    std::string typed;
    std::string first;
  };
  const Case cases[] = {
      // Lower case typed: the lower-case word one edit away first.
      {"oder", "order"},
      {"THe", "The"},
      {"Nato", "NATO"},
      {"iphone", "iPhone"},
  };
  for (const Case& c : cases) {
    const RunResult r = run({"-w", "--suggest=3"}, c.typed + "\n");
    const std::string head = c.typed + " -> " + c.first;
    EXPECT_EQ(0u, r.out.find(head)) << r.out;
  }
}

}  // namespace
