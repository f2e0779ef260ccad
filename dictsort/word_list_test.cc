#include "dictsort/word_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "checker/checker_words.h"

namespace {

using Words = std::vector<std::string>;

// The words of `input` sorted, as strings.
Words sorted(const Words& input, bool unique = false) {
  std::vector<ListWord> words;
  for (const std::string& w : input) {
    ListWord word;
    EXPECT_TRUE(make_list_word(w, &word));
    words.push_back(word);
  }
  words.resize(sort_words(words.data(), words.size(), unique));
  Words result;
  for (const ListWord& w : words) result.emplace_back(w.text());
  return result;
}

std::string joined(const Words& words) {
  std::string s;
  for (const std::string& w : words) s += "[" + w + "]";
  return s;
}

TEST(SortWordsTest, CheckerOrder) {
  struct Case {
    const char* name;
    Words input;
    Words expected;
  };
  const Case cases[] = {
      {"a proper prefix first",
       {"abc", "ab", "abcd", "a"},
       {"a", "ab", "abc", "abcd"}},
      {"capitals compare as small letters",
       {"b", "Apple", "Zoo", "apricot", "Banana"},
       {"Apple", "apricot", "b", "Banana", "Zoo"}},
      {"digits before letters",
       {"a", "9", "Z", "0x", "10"},
       {"0x", "10", "9", "a", "Z"}},
      // Folded, A-Z lie above the six bytes 0x5B-0x60 although their own
      // values lie below them.
      {"brackets, backslash, caret, underscore and grave before letters",
       {"A", "`", "_", "^", "]", "\\", "[", "a"},
       {"[", "\\", "]", "^", "_", "`", "A", "a"}},
      {"underscore inside a word", {"aZ", "a_", "aa"}, {"a_", "aa", "aZ"}},
      {"other ASCII punctuation by value",
       {"{", "z", "@", "~", "!"},
       {"!", "@", "z", "{", "~"}},
      {"bytes from 0x80 after all ASCII",
       {"\xff", "\x80", "\x7f", "zz", "~"},
       {"zz", "~", "\x7f", "\x80", "\xff"}},
      {"bytes from 0x80 inside a word",
       {"a\xe9", "az", "a\x80"},
       {"az", "a\x80", "a\xe9"}},
      {"equal words keep their input order",
       {"WORD", "apple", "word", "Word", "Apple"},
       {"apple", "Apple", "WORD", "word", "Word"}},
      {"a NUL ends the word as the checker sees it",
       {std::string("ab\0z", 4), "aba", "ab", std::string("ab\0a", 4)},
       {std::string("ab\0z", 4), "ab", std::string("ab\0a", 4), "aba"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joined(c.expected), joined(sorted(c.input))) << c.name;
  }
}

TEST(SortWordsTest, UniqueKeepsTheFirstOfEqualWords) {
  EXPECT_EQ(joined({"Apple", "banana", "cherry"}),
            joined(sorted({"cherry", "Apple", "banana", "apple", "APPLE",
                           "Cherry", "BANANA"},
                          true)));
  // Without --unique every word stays.
  EXPECT_EQ(7u, sorted({"cherry", "Apple", "banana", "apple", "APPLE", "Cherry",
                        "BANANA"})
                    .size());
  // Words that differ only after a NUL are equal.
  EXPECT_EQ(
      1u,
      sorted({std::string("x\0a", 3), std::string("x\0b", 3)}, true).size());
}

// The sort compares most words by a cached prefix; it must order every
// list exactly as a plain stable sort by compare_words does, also for words
// that share long prefixes or differ only in case or past the eighth byte.
TEST(SortWordsTest, AgreesWithAStableSortByCompareWords) {
  std::mt19937 random(20261222);
  // Letters of both cases, digits, the bytes between the capitals and the
  // small letters, bytes above them and from 0x80, and a NUL.
  const std::string alphabet("aAbBzZ09_[\\`^{~\x7f\x80\xff\x01\0", 20);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> input;
    const std::string stem = round % 2 ? "prefixprefix" : "";
    for (int i = 0; i < 200; ++i) {
      std::string w = stem.substr(0, random() % (stem.size() + 1));
      const std::size_t len = random() % 12;
      for (std::size_t k = 0; k < len; ++k) {
        w += alphabet[random() % alphabet.size()];
      }
      input.push_back(w.empty() ? std::string(1, 'a') : w);
    }
    std::vector<std::string> expected = input;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) {
                       return compare_words(word_of_token(a),
                                            word_of_token(b)) < 0;
                     });
    ASSERT_EQ(joined(expected), joined(sorted(input))) << "round " << round;
  }
}

TEST(SortWordsTest, EmptyList) { EXPECT_EQ("", joined(sorted({}, true))); }

TEST(ForEachWordTest, SplitsAtTheSixWhiteSpaceBytesAndCountsLines) {
  const std::string bytes =
      "  one\ttwo\vthree\ffour\rfive six\n\n\x1a\xa0 seven,eight\r\nnine";
  std::string seen;
  for_each_word(bytes, [&](std::string_view word, std::uint64_t line) {
    seen += std::to_string(line) + ":" + std::string(word) + " ";
    return true;
  });
  EXPECT_EQ(
      "1:one 1:two 1:three 1:four 1:five 1:six 3:\x1a\xa0 3:seven,eight "
      "4:nine ",
      seen);
}

TEST(ForEachWordTest, StopsWhenAskedAndHandlesEmptyInput) {
  int calls = 0;
  for_each_word("a b c", [&](std::string_view, std::uint64_t) {
    ++calls;
    return calls < 2;
  });
  EXPECT_EQ(2, calls);
  for_each_word(" \n\t", [&](std::string_view, std::uint64_t) {
    ++calls;
    return true;
  });
  EXPECT_EQ(2, calls);
}

}  // namespace
