#include "spellcheck_list/list_unique.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// `prefix` followed by the digits of `i`.
std::string numbered(char prefix, int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%d", prefix, i);
  return buf;
}

TEST(UniqueWordsTest, WordsEqualInTheCheckersOrderAreOne) {
  UniqueWords words;
  struct Step {
    const char* word;
    UniqueWords::Result expected;
  };
  const Step steps[] = {
      {"Teh", UniqueWords::kAdded},  {"teh", UniqueWords::kSeen},
      {"TEH", UniqueWords::kSeen},   {"te", UniqueWords::kAdded},
      {"tehh", UniqueWords::kAdded}, {"Te", UniqueWords::kSeen},
      {"a1", UniqueWords::kAdded},   {"A1", UniqueWords::kSeen},
      {"a2", UniqueWords::kAdded},
  };
  for (const Step& s : steps)
    EXPECT_EQ(s.expected, words.insert(s.word)) << s.word;
  EXPECT_EQ(5u, words.size());
}

TEST(UniqueWordsTest, ManyWordsAcrossTableGrowth) {
  UniqueWords words;
  for (int i = 0; i < 100000; ++i) {
    ASSERT_EQ(UniqueWords::kAdded, words.insert(numbered('w', i)));
  }
  for (int i = 0; i < 100000; i += 7) {
    ASSERT_EQ(UniqueWords::kSeen, words.insert(numbered('W', i)));
  }
  // Long words are compared whole.
  const std::string long_word(100000, 'x');
  EXPECT_EQ(UniqueWords::kAdded, words.insert(long_word));
  EXPECT_EQ(UniqueWords::kSeen, words.insert(std::string(100000, 'X')));
  EXPECT_EQ(UniqueWords::kAdded, words.insert(long_word + "x"));
}

// An allocator that refuses blocks over g_largest bytes, and every block
// once g_budget blocks have been given.
std::size_t g_largest = 0;
int g_budget = 0;
void* limited_allocate(std::size_t size, void*) {
  if (size > g_largest || g_budget <= 0) return nullptr;
  --g_budget;
  return std::malloc(size);
}

TEST(UniqueWordsTest, MemoryShortOnlySlowsTheSearch) {
  // The first table (256 cells) and 300 words, but no larger table: it
  // fills up, the words past it are searched one by one, and every answer
  // stays right.
  g_largest = 256 * sizeof(void*);
  g_budget = 301;
  UniqueWords words(Memory{limited_allocate}, 0);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(UniqueWords::kAdded, words.insert(numbered('w', i)));
  }
  EXPECT_EQ(UniqueWords::kNoMemory, words.insert("more"));
  EXPECT_EQ(UniqueWords::kNoMemory, words.insert("more"));
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(UniqueWords::kSeen, words.insert(numbered('W', i)));
  }
  EXPECT_EQ(300u, words.size());
  // Once memory can be had again, the next word grows the table, which
  // then holds the words that were searched one by one as well.
  g_largest = 1 << 20;
  g_budget = 2;  // the word and a larger table
  EXPECT_EQ(UniqueWords::kAdded, words.insert("more"));
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(UniqueWords::kSeen, words.insert(numbered('W', i)));
  }
  EXPECT_TRUE(words.contains("MORE"));
  EXPECT_EQ(301u, words.size());

  // Words packed into chunks: when the next chunk is refused, the words of
  // the first stay recorded, and so does a word that fits the chunk's end.
  g_largest = 1 << 20;
  g_budget = 2;  // the table and one chunk
  UniqueWords packed(Memory{limited_allocate}, 4096);
  int added = 0;
  while (packed.insert(numbered('p', added)) == UniqueWords::kAdded) ++added;
  EXPECT_GT(added, 50);
  for (int i = 0; i < added; ++i) {
    ASSERT_EQ(UniqueWords::kSeen, packed.insert(numbered('P', i)));
  }

  // Not even the table.
  g_budget = 0;
  UniqueWords none(Memory{limited_allocate}, 0);
  EXPECT_EQ(UniqueWords::kNoMemory, none.insert("a"));
  EXPECT_EQ(0u, none.size());
}

}  // namespace
