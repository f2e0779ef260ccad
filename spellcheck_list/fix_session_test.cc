/*
 * Drives FixSession with short key strings and compares the text it writes with the text expected.
 * WordsOf() stands in for a spelling check by picking words with a simple rule, so no dictionary
 * is needed. The table covers combinations of steps; the tests after it look at the position after
 * going back, at a replacement that changes nothing, and at a text without unknown words.
 */
#include "spellcheck_list/fix_session.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The words of `text` that begin with an upper-case X or are "teh".
std::vector<UnknownWord> WordsOf(std::string_view text) {
  std::vector<UnknownWord> words;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
    const std::string_view w = text.substr(i, j - i);
    // Two separators in a row give an empty piece, which is dropped here; "teh\n" gives the single
    // word {0, 3}.
    if (!w.empty() && (w[0] == 'X' || w == "teh")) words.push_back({i, j - i});
    i = j + 1;
  }
  return words;
}

std::string TextOf(const FixSession& session) {
  ByteBuffer out;
  EXPECT_TRUE(session.write_text(&out));
  return std::string(out.view());
}

// A walk as a string of steps: s skip, r replace by "fix", R replace all
// by "all", b back, p pass.
struct Case {
  // One character for each call, run from the left on a fresh session.
  std::string steps;
  std::string expected;
  bool changed;
};

TEST(FixSession, StepsAndTheirText) {
  // Word indices 0 to 5 are teh, Xa, teh, Xb, teh, Xa. So "sR" skips word 0 and replaces words 1
  // and 5, while "srsr" replaces words 1 and 3.
  const std::string text = "teh Xa teh\nXb teh Xa\n";
  const Case cases[] = {
      {"", text, false},
      {"ssssss", text, false},
      {"r", "fix Xa teh\nXb teh Xa\n", true},
      {"srsr", "teh fix teh\nfix teh Xa\n", true},
      {"R", "all Xa all\nXb all Xa\n", true},
      {"sR", "teh all teh\nXb teh all\n", true},
      // Back undoes the last step, a replacement everywhere everywhere.
      {"rb", text, false},
      {"Rb", text, false},
      {"rsb", "fix Xa teh\nXb teh Xa\n", true},
      {"rsbbr", "fix Xa teh\nXb teh Xa\n", true},
      // Back from the first word stays there.
      {"bbr", "fix Xa teh\nXb teh Xa\n", true},
      // A word passed over is not stopped at by back.
      {"rpb", "teh Xa teh\nXb teh Xa\n", false},
  };
  const std::vector<UnknownWord> words = WordsOf(text);
  // The step strings count on six words: "ssssss" walks exactly to the end.
  ASSERT_EQ(6u, words.size());
  for (const Case& c : cases) {
    FixSession session;
    ASSERT_TRUE(session.start(text, words.data(), words.size()));
    for (char step : c.steps) {
      // At the end there is no word at hand to skip or replace, but going back is still allowed.
      if (session.done() && step != 'b') break;
      switch (step) {
        case 's':
          session.skip();
          break;
        case 'p':
          session.pass();
          break;
        case 'r':
          ASSERT_TRUE(session.replace("fix"));
          break;
        case 'R':
          ASSERT_TRUE(session.replace_all("all"));
          break;
        case 'b':
          // The result is not checked, since "bbr" goes back at the first word, where back()
          // returns false.
          session.back();
          break;
      }
    }
    EXPECT_EQ(c.expected, TextOf(session)) << c.steps;
    EXPECT_EQ(c.changed, session.changed()) << c.steps;
  }
}

TEST(FixSession, BackReturnsToTheWordShown) {
  const std::string text = "teh teh Xa";
  const std::vector<UnknownWord> words = WordsOf(text);
  FixSession session;
  ASSERT_TRUE(session.start(text, words.data(), words.size()));
  EXPECT_FALSE(session.back());
  session.skip();
  session.pass();
  // Word 1 was passed, not shown, so the step below back() is the one for word 0.
  EXPECT_EQ(2u, session.at());
  ASSERT_TRUE(session.back());
  EXPECT_EQ(0u, session.at());
  ASSERT_TRUE(session.replace("the"));
  session.skip();
  session.skip();
  EXPECT_TRUE(session.done());
  // The walk ended at index 3, and the newest step is the skip of word 2; the replacement of word
  // 0 is older and stays.
  ASSERT_TRUE(session.back());
  EXPECT_EQ(2u, session.at());
  EXPECT_EQ("the teh Xa", TextOf(session));
}

TEST(FixSession, ReplacedBySameBytesIsNoChange) {
  const std::string text = "teh";
  const std::vector<UnknownWord> words = WordsOf(text);
  FixSession session;
  ASSERT_TRUE(session.start(text, words.data(), words.size()));
  ASSERT_TRUE(session.replace("teh"));
  // The word is marked as replaced, yet changed() compares bytes and finds them equal.
  EXPECT_FALSE(session.changed());
  EXPECT_EQ("teh", TextOf(session));
}

TEST(FixSession, NoWords) {
  FixSession session;
  // With a count of 0 the null array is not read, and the whole text is written as the tail after
  // the last word.
  ASSERT_TRUE(session.start("plain text", nullptr, 0));
  EXPECT_TRUE(session.done());
  EXPECT_EQ("plain text", TextOf(session));
}

}  // namespace
