#include "spellcheck_list/glob_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "spellcheck_list/testing/plain_glob.h"

namespace {

TEST(GlobMatchTest, Patterns) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"a.txt", "a.txt", true},
      {"a.txt", "b.txt", false},
      {"*.txt", "notes.txt", true},
      {"*.txt", ".txt", true},
      {"*.txt", "doc/notes.txt", false},  // a star stops at a slash
      {"doc/*.txt", "doc/notes.txt", true},
      {"doc/*", "doc/a/b", false},
      {"?.md", "a.md", true},
      {"?.md", "ab.md", false},
      {"a?b", "a/b", false},
      {"[abc].c", "b.c", true},
      {"[!abc].c", "b.c", false},
      {"[^abc].c", "d.c", true},
      {"[a-c]x", "cx", true},
      {"[a-c]x", "dx", false},
      {"[]]x", "]x", true},
      {"[a-]x", "-x", true},
      {"[[:digit:]]*", "7up", true},
      {"[[:upper:]]*", "lower", false},
      {"[[:bogus:]]", "b", false},  // an unknown class matches nothing
      {"[abc", "a", false},         // nor a class without its end
      {"a[/]b", "a/b", false},
      {"\\*", "*", true},
      {"\\*", "x", false},
      {"a\\", "a", false},
      // `**` as a whole component.
      {"**/build", "build", true},
      {"**/build", "a/b/build", true},
      {"**/build", "a/builds", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "ab", false},
      {"a/**", "a/x", true},
      {"a/**", "a/x/y", true},
      {"a/**", "a", false},  // everything inside, not the folder itself
      {"**", "any/thing", true},
      // Other runs of stars are one star.
      {"a**b", "axxb", true},
      {"a**b", "a/b", false},
      {"**.log", "x.log", true},
      {"**.log", "d/x.log", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.matches, glob_match(c.pattern, c.path))
        << c.pattern << " against " << c.path;
  }
}

TEST(GlobMatchTest, ManyStarsStayFast) {
  // A pattern that makes a naive backtracking match take exponential time.
  const std::string pattern = std::string(40, '*') + "a*a*a*a*a*a*a*a*b";
  const std::string name(5000, 'a');
  EXPECT_FALSE(glob_match(pattern, name));
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "d/";
  EXPECT_FALSE(glob_match("**/**/**/**/**/**/x", deep + "y"));
  EXPECT_TRUE(glob_match("**/**/**/**/**/**/y", deep + "y"));
}

// Random short patterns and paths over a small alphabet, so that stars,
// classes and `**` meet paths they do and do not match.
TEST(GlobMatchTest, AgreesWithThePlainModel) {
  std::mt19937 random(12345);
  const std::string pattern_bytes = "ab/*?[]!-\\:";
  const std::vector<std::string> pieces = {"**",   "*",           "[a-b]",
                                           "[!a]", "[[:alpha:]]", "\\*"};
  const std::string path_bytes = "ab/*-";
  int matched = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string pattern;
    const int pattern_size = static_cast<int>(random() % 9);
    for (int i = 0; i < pattern_size; ++i) {
      if (random() % 4 == 0) {
        pattern += pieces[random() % pieces.size()];
      } else {
        pattern += pattern_bytes[random() % pattern_bytes.size()];
      }
    }
    std::string path;
    const int path_size = static_cast<int>(random() % 9);
    for (int i = 0; i < path_size; ++i) {
      path += path_bytes[random() % path_bytes.size()];
    }
    const bool expected = plain_glob::plain_glob_match(pattern, path);
    matched += expected;
    ASSERT_EQ(expected, glob_match(pattern, path))
        << "'" << pattern << "' against '" << path << "'";
  }
  EXPECT_GT(matched, 1000);  // the cases are not all misses
}

}  // namespace
