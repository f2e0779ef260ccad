/*
 * Exercises the word table on tiny dictionaries: the index search and slot filling first, then
 * whole lookups, memory that is counted or refused, and oddly formed dictionaries. The lookup
 * tests pair a DictBytes with a table whose index offsets refer to it and call check_word, which
 * records unknown words in the slots behind the index. The index therefore has to be filled before
 * the first unknown word, and what one lookup records is seen by the next on the same table.
 */
#include "checker/word_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class WordTableTest : public ::testing::Test {
 protected:
  // The words have to come in sorted order, since find_block halves over them. The offsets are
  // arbitrary, because find_block does not read them.
  static void fill(WordTable& table, const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      ASSERT_EQ(1, table.add_index_entry(words[i], i * 10));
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
  // "mot" sorts before "mouse", so the halving narrows to slot 1, the last entry before it; "mov"
  // sorts after "mouse" and gets slot 2 at once. "aardvark" sorts before every entry and still
  // gets slot 0.
  const Case cases[] = {
      {"cat", 0},   {"dog", 1},   {"DOG", 1},  {"zebra", 2}, {"aardvark", 0},
      {"apple", 0}, {"mouse", 2}, {"dogs", 1}, {"mot", 1},   {"mov", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.slot, table.find_block(FoldedWord(c.word))) << c.word;
  }
}

TEST_F(WordTableTest, FindBlockReturnsTheEqualEntryOnEveryIndexSize) {
  // Short words differ in their first eight bytes; long ones share them,
  // so that the halving has to compare the words themselves.
  for (const std::string prefix : {"w", "Longprefix"}) {
    for (int n = 1; n <= 40; ++n) {
      WordTable table(n);
      std::vector<std::string> words;
      // The suffixes are even numbers, 100 to 178 for forty entries, which leaves an odd number
      // free after each. All have three digits, so numeric order is also word order.
      for (int i = 0; i < n; ++i) {
        words.push_back(
            std::string(prefix).append(std::to_string(100 + i * 2)));
      }
      fill(table, words);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(i, table.find_block(FoldedWord(words[i])))
            << n << " " << words[i];
        // A word between two entries belongs to the earlier one.
        const std::string between =
            std::string(prefix).append(std::to_string(101 + i * 2));
        EXPECT_EQ(i, table.find_block(FoldedWord(between))) << n << " " << i;
      }
      EXPECT_EQ(0, table.find_block(FoldedWord("a"))) << n;
      EXPECT_EQ(n - 1, table.find_block(FoldedWord("zz"))) << n;
    }
  }
}

// The -1 differs from slot 0, which is also the answer for a word before the first entry;
// read_dictionary takes it as a read from offset 0.
TEST_F(WordTableTest, FindBlockOnEmptyIndex) {
  WordTable table(3);
  EXPECT_EQ(-1, table.find_block(FoldedWord("anything")));
}

TEST_F(WordTableTest, AddIndexEntryStopsAtCapacity) {
  WordTable table(2);
  EXPECT_EQ(1, table.add_index_entry("one", 0));
  EXPECT_EQ(1, table.add_index_entry("two", 4));
  EXPECT_EQ(-1, table.add_index_entry("three", 8));
  EXPECT_EQ(2, table.index_count());
  EXPECT_EQ(2, table.entry_count());
  EXPECT_EQ("two", table.word(1));
  EXPECT_EQ(4u, table.entry(1).offset);
}

void* no_memory(std::size_t, void*) { return nullptr; }

TEST_F(WordTableTest, FailedAllocationLeavesTableUnchanged) {
  // Only the word copies are refused here; the slots come from std::calloc. Both add functions
  // raise the counts only after the copy has succeeded, so the counts stay 0.
  WordTable table(5, TableMemory{Memory{&no_memory}});
  EXPECT_EQ(-1, table.add_index_entry("word", 0));
  table.add_unknown_word(FoldedWord("other"));
  EXPECT_EQ(0, table.index_count());
  EXPECT_EQ(0, table.entry_count());
}

TEST_F(WordTableTest, CopiesAreExactAndLong) {
  WordTable table(3);
  // The copy goes by length, so 300 letters are kept whole. The unknown word keeps its capital
  // because case is folded for comparing, not for storing.
  const std::string long_word(300, 'q');
  ASSERT_EQ(1, table.add_index_entry(long_word, 1));
  EXPECT_EQ(long_word, table.word(0));
  table.add_unknown_word(FoldedWord("Mixed"));
  EXPECT_EQ("Mixed", table.word(1));
}

// The search starts at slot 1, behind the index, so "index" in slot 0 is not found although it is
// equal. "te" and "tehs" show that a shared prefix is not a match.
TEST_F(WordTableTest, FindUnknownLooksOnlyAtUnknownWords) {
  WordTable table(5);
  fill(table, {"index"});
  table.add_unknown_word(FoldedWord("Teh"));
  EXPECT_EQ(1, table.find_unknown(FoldedWord("teh")));
  EXPECT_EQ(1, table.find_unknown(FoldedWord("TEH")));
  EXPECT_EQ(-1, table.find_unknown(FoldedWord("index")));
  EXPECT_EQ(-1, table.find_unknown(FoldedWord("te")));
  EXPECT_EQ(-1, table.find_unknown(FoldedWord("tehs")));
}

// A dictionary of twelve words, indexed every fifth word as a build would.
class CheckWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dict_.assign(
        "apple\nbanana\ncherry\ndate\nelder\nfig\ngrape\nhazel\niris\n"
        "juniper\nkiwi\nlemon\n"));
    table_.add_index_entry("apple", 0x0);
    // Offset 30 is the line feed before "fig", which itself starts at 31, and 59 is the one before
    // "kiwi". Both work because a read skips white space before the word.
    table_.add_index_entry("fig", 0x1e);
    table_.add_index_entry("kiwi", 0x3b);
  }
  // Three index entries leave seven slots for unknown words, enough for the six that Answers looks
  // up.
  WordTable table_{10};
  DictBytes dict_;
};

TEST_F(CheckWordTest, Answers) {
  struct Case {
    const char* word;
    int expected;
  };
  // "elder" is the last word of the block that starts at "apple", so the read has to cover the
  // whole block. "cherr" starts there too and ends at "cherry", the first word that sorts after
  // it.
  const Case cases[] = {
      {"apple", 1},     {"APPLE", 1},     {"Fig", 1},     {"kiwi", 1},
      {"lemon", 1},     {"elder", 1},     {"juniper", 1}, {"Banana", 1},
      {"aardvark", -1},  // before the first entry
      {"zebra", -1},     // after the last word
      {"app", -1},       // a proper prefix of a word
      {"figs", -1},     {"hazelnut", -1}, {"cherr", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, table_.check_word(dict_, FoldedWord(c.word)))
        << c.word;
  }
}

TEST_F(CheckWordTest, UnknownWordsAreRecordedOnceInFirstSpelling) {
  EXPECT_EQ(-1, table_.check_word(dict_, FoldedWord("Zebra")));
  EXPECT_EQ(-1, table_.check_word(dict_, FoldedWord("zebra")));
  EXPECT_EQ(-1, table_.check_word(dict_, FoldedWord("ZEBRA")));
  // Slots 0 to 2 are the index, so "Zebra" takes slot 3. The other two spellings compare equal to
  // it and add nothing.
  EXPECT_EQ(4, table_.entry_count());
  EXPECT_EQ("Zebra", table_.word(3));
  EXPECT_EQ(1, table_.check_word(dict_, FoldedWord("apple")));
  EXPECT_EQ(4, table_.entry_count());  // known words are not remembered
}

TEST_F(CheckWordTest, FullTableStillAnswers) {
  WordTable full(3);
  full.add_index_entry("apple", 0x0);
  full.add_index_entry("fig", 0x1e);
  full.add_index_entry("kiwi", 0x3b);
  // All three slots hold index entries, so "zebra" cannot be recorded, and the second call has to
  // reach the same answer by searching again.
  EXPECT_EQ(-1, full.check_word(dict_, FoldedWord("zebra")));
  EXPECT_EQ(-1, full.check_word(dict_, FoldedWord("zebra")));
  EXPECT_EQ(3, full.entry_count());
  EXPECT_EQ(1, full.check_word(dict_, FoldedWord("lemon")));
}

TEST(WordTableMemoryTest, WordsShareChunksAndLongOnesHaveTheirOwn) {
  static int calls = 0;
  // The counter is static so that the lambda can use it without a capture; the reset keeps a
  // repeated run in the same process from starting at the old count.
  calls = 0;
  const Memory counting{[](std::size_t n, void*) {
    ++calls;
    return std::malloc(n);
  }};
  WordTable table(200, TableMemory{counting});
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(1, table.add_index_entry(
                     std::string("w").append(std::to_string(1000 + i)),
                     static_cast<std::uint64_t>(i)));
  }
  // Each word takes 6 bytes with its terminator, 600 in all, well within the default chunk of
  // 65536.
  EXPECT_EQ(1, calls);  // one chunk for a hundred short words
  const std::string long_word(100000, 'x');
  ASSERT_EQ(1, table.add_index_entry(long_word, 7));
  ASSERT_EQ(1, table.add_index_entry("zz", 8));
  EXPECT_EQ(2, calls);  // the long word alone; the chunk's room stays used
  EXPECT_EQ(long_word, table.word(100));
  EXPECT_EQ("zz", table.word(101));
  EXPECT_EQ("w1000", table.word(0));
}

TEST(WordTableMemoryTest, TableWithoutSlotsRefusesEverything) {
  WordTable table(0);
  EXPECT_EQ(-1, table.add_index_entry("a", 0));
  DictBytes dict;
  ASSERT_TRUE(dict.assign("a b"));
  // With no index, find_block gives -1 and the read covers the whole dictionary from its start, so
  // a table without slots still answers.
  EXPECT_EQ(1, table.check_word(dict, FoldedWord("a")));
  EXPECT_EQ(-1, table.check_word(dict, FoldedWord("c")));
  EXPECT_EQ(0, table.entry_count());
}

TEST(WordTableMemoryTest, NoSpeedStructuresSameAnswers) {
  const auto no_memory = [](std::size_t, void*) -> void* { return nullptr; };
  TableMemory memory;
  memory.speed = Memory{no_memory};
  WordTable table(10, memory);
  DictBytes dict;
  ASSERT_TRUE(dict.assign("and cat dog"));
  table.add_index_entry("and", 0);
  // The 1800 lookups pass the 512 after which the cache is tried, so the refusal is met and the
  // answers after it are checked too.
  for (int round = 0; round < 600; ++round) {
    ASSERT_EQ(1, table.check_word(dict, FoldedWord("Cat")));
    ASSERT_EQ(-1, table.check_word(dict, FoldedWord("eel")));
    ASSERT_EQ(-1, table.check_word(dict, FoldedWord("EEL")));
  }
  EXPECT_FALSE(table.has_unknown_hash());
  EXPECT_FALSE(table.has_answer_cache());
  EXPECT_EQ(2, table.entry_count());
  EXPECT_EQ("eel", table.word(1));
}

// Leading spaces and the carriage return count as white space, so neither becomes part of a word.
TEST(CheckWordEdgeTest, EmptyIndexReadsFromTheStart) {
  DictBytes dict;
  ASSERT_TRUE(dict.assign("  alpha beta\r\ngamma\n"));
  WordTable table(4);
  EXPECT_EQ(1, table.check_word(dict, FoldedWord("gamma")));
  EXPECT_EQ(1, table.check_word(dict, FoldedWord("alpha")));
  EXPECT_EQ(-1, table.check_word(dict, FoldedWord("delta")));
}

TEST(CheckWordEdgeTest, OffsetPastTheEndReadsNothing) {
  DictBytes dict;
  ASSERT_TRUE(dict.assign("alpha\nbeta\n"));
  WordTable table(4);
  table.add_index_entry("alpha", 0);
  // The dictionary has 11 bytes, so offset 1000 lies past its end. "beta" equals an index entry
  // and is still unknown, because the answer comes from the dictionary read; the largest offset
  // checks that adding to it does no harm.
  table.add_index_entry("beta", 1000);
  table.add_index_entry("c", ~std::uint64_t{0});
  EXPECT_EQ(1, table.check_word(dict, FoldedWord("alpha")));
  EXPECT_EQ(-1, table.check_word(dict, FoldedWord("beta")));
  EXPECT_EQ(-1, table.check_word(dict, FoldedWord("cat")));
}

TEST(CheckWordEdgeTest, LongDictionaryWordsAreComparedWhole) {
  DictBytes dict;
  // If the long word were cut, its tail "cat" would be read as a word.
  ASSERT_TRUE(dict.assign(std::string(99, 'b') + "cat\ndog\n"));
  WordTable table(4);
  // The long word sorts before "cat", so the read goes on to "dog", which sorts after it and ends
  // the search.
  EXPECT_EQ(-1, table.check_word(dict, FoldedWord("cat")));
  EXPECT_EQ(1, table.check_word(dict, FoldedWord("dog")));
}

TEST(CheckWordEdgeTest, NulEndsADictionaryWord) {
  DictBytes dict;
  // The explicit length of 10 is needed because a string built from the literal alone would end at
  // the NUL.
  ASSERT_TRUE(dict.assign(std::string("ab\0cd\nxyz\n", 10)));
  WordTable table(4);
  EXPECT_EQ(1, table.check_word(dict, FoldedWord("ab")));
  EXPECT_EQ(-1, table.check_word(dict, FoldedWord("abcd")));
  EXPECT_EQ(1, table.check_word(dict, FoldedWord("xyz")));
}

TEST(CheckWordEdgeTest, UnsortedDictionaryStopsAtTheFirstLaterWord) {
  DictBytes dict;
  ASSERT_TRUE(dict.assign("mango\napple\n"));
  WordTable table(4);
  table.add_index_entry("mango", 0);
  // "apple" is in the dictionary, but the read starts at "mango", which sorts after it, and stops
  // there. A faster path through the lookup has to keep this answer.
  EXPECT_EQ(-1, table.check_word(dict, FoldedWord("apple")));
  EXPECT_EQ(1, table.check_word(dict, FoldedWord("mango")));
}

}  // namespace
