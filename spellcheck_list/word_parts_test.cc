/*
 * Checks for_each_part and looks_random against tables of words with their expected answers.
 * parts_of() writes the parts it is called with into one string, so that a single comparison
 * covers their letters, offsets and order. Each word is cut both without and with capital runs.
 */
#include "spellcheck_list/word_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The parts as "part@offset" joined by blanks.
std::string parts_of(const std::string& word, bool capital_runs) {
  std::string out;
  const int count = for_each_part(
      word, capital_runs, [&](std::size_t offset, std::size_t size) {
        if (!out.empty()) out += ' ';
        out += word.substr(offset, size) + "@" + std::to_string(offset);
      });
  // Each part adds one '@' and the words hold none, so the '@' signs count the calls, which the
  // returned count must match.
  EXPECT_EQ(static_cast<std::size_t>(count),
            static_cast<std::size_t>(std::count(out.begin(), out.end(), '@')));
  return out;
}

TEST(WordPartsTest, Parts) {
  struct Case {
    std::string word;
    std::string in_text;  // without capital runs
    std::string in_code;  // with them
  };
  // In aBCd the cut before B moves the start to 1; at d the capital-run rule then cuts before C,
  // as 2 lies past that start.
  const Case cases[] = {
      {"word", "word@0", "word@0"},
      {"Word", "Word@0", "Word@0"},
      {"WORD", "WORD@0", "WORD@0"},
      {"getElementById", "get@0 Element@3 By@10 Id@12",
       "get@0 Element@3 By@10 Id@12"},
      {"HTTPServer", "HTTPServer@0", "HTTP@0 Server@4"},
      {"getHTTPServer", "get@0 HTTPServer@3", "get@0 HTTP@3 Server@7"},
      {"XMLHttpRequest", "XMLHttp@0 Request@7", "XML@0 Http@3 Request@7"},
      {"THe", "THe@0", "T@0 He@1"},
      {"AB", "AB@0", "AB@0"},
      {"aB", "a@0 B@1", "a@0 B@1"},
      {"aBCd", "a@0 BCd@1", "a@0 B@1 Cd@2"},
      {"iOS", "i@0 OS@1", "i@0 OS@1"},
      {"a", "a@0", "a@0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.in_text, parts_of(c.word, false)) << c.word;
    EXPECT_EQ(c.in_code, parts_of(c.word, true)) << c.word;
  }
}

TEST(WordPartsTest, RandomRuns) {
  struct Case {
    std::string word;
    bool random;
  };
  // Several cases sit at a limit: bcdfghj has seven consonants, bcdfgh only six letters;
  // deadbeefcafe reaches the 12 hexadecimal letters, deadbeef has 8. aBcDeFgHiJ makes six parts of
  // 10 letters, under three each. abcabcabcabcabc is held back by having only three different
  // letters.
  const Case cases[] = {
      // Hashes, keys, base64.
      {"cxKTWyWUwvSTriiZz", true},
      {"aBcDeFgHiJ", true},
      {"deadbeefcafe", true},
      {"DEADBEEFCAFE", true},
      {"qwrtzplk", true},
      {"bcdfghjklmnpqrstvwxz", true},
      {"xkcdqwrtpsdfgaeio", true},
      // Words, names and typos.
      {"strengths", false},
      {"rhythms", false},
      {"Docstrng", false},
      {"getElementById", false},
      {"XMLHttpRequest", false},
      {"HTMLHTTPXML", false},
      {"defaced", false},
      {"deadbeef", false},
      {"zzzzzzzzzzzzzzzzzzzz", false},
      {"hmmmmmmmmm", false},
      {"abcabcabcabcabc", false},
      {"supercalifragilisticexpialidocious", false},
      {"bcdfghj", true},
      {"bcdfgh", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.random, looks_random(c.word)) << c.word;
  }
}

}  // namespace
