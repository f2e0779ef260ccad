#include "checker/word_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(CompareWordsTest, CheckerOrder) {
  struct Case {
    std::string a, b;
    int expected;
  };
  const Case cases[] = {
      {"apple", "banana", -1}, {"banana", "apple", 1},
      {"Apple", "apple", 0},   {"APPLE", "apple", 0},
      {"ab", "abc", -1},  // a proper prefix comes first
      {"abc", "AB", 1},        {"", "", 0},
      {"", "a", -1},           {"9", "a", -1},  // digits before letters
      {"Z", "[", 1},   // Z folds to z, after the brackets
      {"[", "a", -1},  // 0x5B-0x60 before letters
      {"`", "A", -1},          {"_", "a", -1},
      {"^", "B", -1},          {"{", "z", 1},  // 0x7B stays 0x7B
      {"\x80", "z", 1},  // bytes from 0x80 after all ASCII bytes
      {"\xff", "\x80", 1},     {"a\x7f", "a\x80", -1},
      {"Caf", "caF", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, compare_words(c.a, c.b)) << c.a << " vs " << c.b;
    EXPECT_EQ(-c.expected, compare_words(c.b, c.a)) << c.b << " vs " << c.a;
  }
}

class WordTableTest : public ::testing::Test {
 protected:
  static void fill(WordTable& table, const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      ASSERT_EQ(1, add_index_entry(table, words[i], i * 10));
    }
  }
};

TEST_F(WordTableTest, FindBlockExample) {
  WordTable table(10);
  fill(table, {"apple", "dog", "mouse"});
  struct Case {
    const char* word;
    int slot;
  };
  const Case cases[] = {
      {"cat", 0},   {"dog", 1},   {"DOG", 1},  {"zebra", 2}, {"aardvark", 0},
      {"apple", 0}, {"mouse", 2}, {"dogs", 1}, {"mot", 1},   {"mov", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.slot, find_block(table, FoldedWord(c.word))) << c.word;
  }
}

TEST_F(WordTableTest, FindBlockReturnsTheEqualEntryOnEveryIndexSize) {
  // Short words differ in their first eight bytes; long ones share them,
  // so that the halving has to compare the words themselves.
  for (const std::string prefix : {"w", "Longprefix"}) {
    for (int n = 1; n <= 40; ++n) {
      WordTable table(n);
      std::vector<std::string> words;
      for (int i = 0; i < n; ++i) {
        words.push_back(
            std::string(prefix).append(std::to_string(100 + i * 2)));
      }
      fill(table, words);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(i, find_block(table, FoldedWord(words[i])))
            << n << " " << words[i];
        // A word between two entries belongs to the earlier one.
        const std::string between =
            std::string(prefix).append(std::to_string(101 + i * 2));
        EXPECT_EQ(i, find_block(table, FoldedWord(between))) << n << " " << i;
      }
      EXPECT_EQ(0, find_block(table, FoldedWord("a"))) << n;
      EXPECT_EQ(n - 1, find_block(table, FoldedWord("zz"))) << n;
    }
  }
}

TEST_F(WordTableTest, FindBlockOnEmptyIndex) {
  WordTable table(3);
  EXPECT_EQ(-1, find_block(table, FoldedWord("anything")));
}

TEST_F(WordTableTest, AddIndexEntryStopsAtCapacity) {
  WordTable table(2);
  EXPECT_EQ(1, add_index_entry(table, "one", 0));
  EXPECT_EQ(1, add_index_entry(table, "two", 4));
  EXPECT_EQ(-1, add_index_entry(table, "three", 8));
  EXPECT_EQ(2, table.index_count());
  EXPECT_EQ(2, table.entry_count());
  EXPECT_EQ("two", table.word(1));
  EXPECT_EQ(4u, table.entry(1).offset);
}

void* no_memory(std::size_t) { return nullptr; }

TEST_F(WordTableTest, FailedAllocationLeavesTableUnchanged) {
  WordTable table(5, TableMemory{&no_memory});
  EXPECT_EQ(-1, add_index_entry(table, "word", 0));
  add_unknown_word(table, FoldedWord("other"));
  EXPECT_EQ(0, table.index_count());
  EXPECT_EQ(0, table.entry_count());
}

TEST_F(WordTableTest, CopiesAreExactAndLong) {
  WordTable table(3);
  const std::string long_word(300, 'q');
  ASSERT_EQ(1, add_index_entry(table, long_word, 1));
  EXPECT_EQ(long_word, table.word(0));
  add_unknown_word(table, FoldedWord("Mixed"));
  EXPECT_EQ("Mixed", table.word(1));
}

TEST_F(WordTableTest, FindUnknownLooksOnlyAtUnknownWords) {
  WordTable table(5);
  fill(table, {"index"});
  add_unknown_word(table, FoldedWord("Teh"));
  EXPECT_EQ(1, find_unknown(table, FoldedWord("teh")));
  EXPECT_EQ(1, find_unknown(table, FoldedWord("TEH")));
  EXPECT_EQ(-1, find_unknown(table, FoldedWord("index")));
  EXPECT_EQ(-1, find_unknown(table, FoldedWord("te")));
  EXPECT_EQ(-1, find_unknown(table, FoldedWord("tehs")));
}

// A dictionary of twelve words, indexed every fifth word as a build would.
class CheckWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dict_.assign(
        "apple\nbanana\ncherry\ndate\nelder\nfig\ngrape\nhazel\niris\n"
        "juniper\nkiwi\nlemon\n"));
    add_index_entry(table_, "apple", 0x0);
    add_index_entry(table_, "fig", 0x1e);
    add_index_entry(table_, "kiwi", 0x3b);
  }
  WordTable table_{10};
  DictStream dict_;
};

TEST_F(CheckWordTest, Answers) {
  struct Case {
    const char* word;
    int expected;
  };
  const Case cases[] = {
      {"apple", 1},     {"APPLE", 1},     {"Fig", 1},     {"kiwi", 1},
      {"lemon", 1},     {"elder", 1},     {"juniper", 1}, {"Banana", 1},
      {"aardvark", -1},  // before the first entry
      {"zebra", -1},     // after the last word
      {"app", -1},       // a proper prefix of a word
      {"figs", -1},     {"hazelnut", -1}, {"cherr", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, check_word(table_, dict_, c.word)) << c.word;
  }
}

TEST_F(CheckWordTest, UnknownWordsAreRecordedOnceInFirstSpelling) {
  EXPECT_EQ(-1, check_word(table_, dict_, "Zebra"));
  EXPECT_EQ(-1, check_word(table_, dict_, "zebra"));
  EXPECT_EQ(-1, check_word(table_, dict_, "ZEBRA"));
  EXPECT_EQ(4, table_.entry_count());
  EXPECT_EQ("Zebra", table_.word(3));
  EXPECT_EQ(1, check_word(table_, dict_, "apple"));
  EXPECT_EQ(4, table_.entry_count());  // known words are not remembered
}

TEST_F(CheckWordTest, FullTableStillAnswers) {
  WordTable full(3);
  add_index_entry(full, "apple", 0x0);
  add_index_entry(full, "fig", 0x1e);
  add_index_entry(full, "kiwi", 0x3b);
  EXPECT_EQ(-1, check_word(full, dict_, "zebra"));
  EXPECT_EQ(-1, check_word(full, dict_, "zebra"));
  EXPECT_EQ(3, full.entry_count());
  EXPECT_EQ(1, check_word(full, dict_, "lemon"));
}

TEST(WordTableMemoryTest, WordsShareChunksAndLongOnesHaveTheirOwn) {
  static int calls = 0;
  calls = 0;
  const Allocator counting = [](std::size_t n) {
    ++calls;
    return std::malloc(n);
  };
  WordTable table(200, TableMemory{counting});
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(1, add_index_entry(
                     table, std::string("w").append(std::to_string(1000 + i)),
                     static_cast<std::uint64_t>(i)));
  }
  EXPECT_EQ(1, calls);  // one chunk for a hundred short words
  const std::string long_word(100000, 'x');
  ASSERT_EQ(1, add_index_entry(table, long_word, 7));
  ASSERT_EQ(1, add_index_entry(table, "zz", 8));
  EXPECT_EQ(2, calls);  // the long word alone; the chunk's room stays used
  EXPECT_EQ(long_word, table.word(100));
  EXPECT_EQ("zz", table.word(101));
  EXPECT_EQ("w1000", table.word(0));
}

TEST(WordTableMemoryTest, TableWithoutSlotsRefusesEverything) {
  WordTable table(0);
  EXPECT_EQ(-1, add_index_entry(table, "a", 0));
  DictStream dict;
  ASSERT_TRUE(dict.assign("a b"));
  EXPECT_EQ(1, check_word(table, dict, "a"));
  EXPECT_EQ(-1, check_word(table, dict, "c"));
  EXPECT_EQ(0, table.entry_count());
}

TEST(WordTableMemoryTest, NoSpeedStructuresSameAnswers) {
  const auto no_memory = [](std::size_t, std::size_t) -> void* {
    return nullptr;
  };
  TableMemory memory;
  memory.speed = no_memory;
  WordTable table(10, memory);
  DictStream dict;
  ASSERT_TRUE(dict.assign("and cat dog"));
  add_index_entry(table, "and", 0);
  for (int round = 0; round < 600; ++round) {
    ASSERT_EQ(1, check_word(table, dict, "Cat"));
    ASSERT_EQ(-1, check_word(table, dict, "eel"));
    ASSERT_EQ(-1, check_word(table, dict, "EEL"));
  }
  EXPECT_FALSE(table.has_unknown_hash());
  EXPECT_FALSE(table.has_answer_cache());
  EXPECT_EQ(2, table.entry_count());
  EXPECT_EQ("eel", table.word(1));
}

TEST(CheckWordEdgeTest, EmptyIndexReadsFromTheStart) {
  DictStream dict;
  ASSERT_TRUE(dict.assign("  alpha beta\r\ngamma\n"));
  WordTable table(4);
  EXPECT_EQ(1, check_word(table, dict, "gamma"));
  EXPECT_EQ(1, check_word(table, dict, "alpha"));
  EXPECT_EQ(-1, check_word(table, dict, "delta"));
}

TEST(CheckWordEdgeTest, OffsetPastTheEndReadsNothing) {
  DictStream dict;
  ASSERT_TRUE(dict.assign("alpha\nbeta\n"));
  WordTable table(4);
  add_index_entry(table, "alpha", 0);
  add_index_entry(table, "beta", 1000);
  add_index_entry(table, "c", ~std::uint64_t{0});
  EXPECT_EQ(1, check_word(table, dict, "alpha"));
  EXPECT_EQ(-1, check_word(table, dict, "beta"));
  EXPECT_EQ(-1, check_word(table, dict, "cat"));
}

TEST(CheckWordEdgeTest, LongDictionaryWordsAreComparedWhole) {
  DictStream dict;
  // If the long word were cut, its tail "cat" would be read as a word.
  ASSERT_TRUE(dict.assign(std::string(99, 'b') + "cat\ndog\n"));
  WordTable table(4);
  EXPECT_EQ(-1, check_word(table, dict, "cat"));
  EXPECT_EQ(1, check_word(table, dict, "dog"));
}

TEST(CheckWordEdgeTest, NulEndsADictionaryWord) {
  DictStream dict;
  ASSERT_TRUE(dict.assign(std::string("ab\0cd\nxyz\n", 10)));
  WordTable table(4);
  EXPECT_EQ(1, check_word(table, dict, "ab"));
  EXPECT_EQ(-1, check_word(table, dict, "abcd"));
  EXPECT_EQ(1, check_word(table, dict, "xyz"));
}

TEST(CheckWordEdgeTest, UnsortedDictionaryStopsAtTheFirstLaterWord) {
  DictStream dict;
  ASSERT_TRUE(dict.assign("mango\napple\n"));
  WordTable table(4);
  add_index_entry(table, "mango", 0);
  EXPECT_EQ(-1, check_word(table, dict, "apple"));
  EXPECT_EQ(1, check_word(table, dict, "mango"));
}

}  // namespace
