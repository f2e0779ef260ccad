/*
 * Tests the sampling rule and index building: the text of the index file, the table's entries and
 * the facts in the IndexReport. An Indexed owns the table and the dictionary stream; build() fills
 * that stream from a string and runs build_index, which writes to the fixture's path. The last
 * test opens a real file in three ways instead and takes its expected values from the plain model.
 */
#include "checker/dictionary_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "checker/testing/plain_checker.h"
#include "tests/support/test_files.h"

using testing_support::TempDir;

namespace {

TEST(IsSampledTest, EveryIntervalthWordFromTheFirst) {
  struct Case {
    std::int64_t count;
    std::int16_t interval;
    int expected;
  };
  // A count is sampled when count - 1 is a multiple of the interval. The last two counts need more
  // than 32 bits: 2^40 leaves remainder 1 modulo 5, so the word after it is not sampled, while a
  // count cut to 32 bits would become 1 and pass.
  const Case cases[] = {
      {1, 5, 1},
      {2, 5, -1},
      {5, 5, -1},
      {6, 5, 1},
      {11, 5, 1},
      {1, 20, 1},
      {20, 20, -1},
      {21, 20, 1},
      {41, 20, 1},
      {1, 1, 1},
      {2, 1, 1},
      {7, 1, 1},
      {1, 2, 1},
      {2, 2, -1},
      {3, 2, 1},
      {(std::int64_t{1} << 40) + 1, 5, -1},
      {(std::int64_t{5} << 40) + 1, 5, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, is_sampled(c.count, c.interval))
        << c.count << " / " << c.interval;
  }
}

// GoogleTest makes a new fixture object for each TEST_F, but cases looped within one test write to
// the same index path.
class BuildIndexTest : public ::testing::Test {
 protected:
  std::string index_path() const { return dir_.file("dictdx"); }
  std::string index_contents() const { return dir_.read("dictdx"); }
  testing_support::TempDir dir_;
};

// A word table of `capacity` slots and a dictionary stream for one index
// that samples every `interval`-th word.
struct Indexed {
  Indexed(int capacity, std::int16_t interval)
      : table(capacity), interval(interval) {}
  // The result refers to this object's table and stream, so the Indexed must outlive its use.
  IndexParts parts() { return {table, dict_stream, interval}; }

  WordTable table;
  DictBytes dict_stream;
  std::int16_t interval;
};

// Builds the index of `dict` into the test's directory.
IndexReport build(Indexed& checker, const std::string& dict,
                  const std::string& path) {
  // EXPECT rather than ASSERT, since GoogleTest's fatal assertions cannot be used in a function
  // that returns a value.
  EXPECT_TRUE(checker.dict_stream.assign(dict));
  IndexOptions options;
  options.index_path = path.c_str();
  IndexReport report;
  EXPECT_TRUE(build_index(checker.parts(), options, &report).ok());
  return report;
}

TEST_F(BuildIndexTest, SamplesEveryFifthWordWithStoredOffsets) {
  Indexed checker(10, 5);
  const IndexReport report =
      build(checker,
            "\n\n apple\r\nbanana\r\ncherry\r\ndate\r\nelder\r\nfig\r\n"
            "grape\r\nhazel\r\niris\r\njuniper\r\nkiwi\r\n",
            index_path());
  // An offset is where the word before ended, not where the sampled word starts: elder ends at
  // byte 37 (hex 25), while fig starts at 39. The first word has none before it and gets 0, though
  // apple starts at byte 3.
  EXPECT_EQ("apple 0\nfig 25\nkiwi 47\n", index_contents());
  ASSERT_EQ(3, checker.table.index_count());
  EXPECT_EQ(0x47u, checker.table.entry(2).offset);
  EXPECT_EQ(0, report.build_refused);
  EXPECT_TRUE(report.index_write.ok());
  EXPECT_EQ(0, report.unsorted.line);
}

TEST_F(BuildIndexTest, RefusedEntriesAreStillWritten) {
  // Two slots for four sampled words: c and d are refused by the table, yet their lines must still
  // reach the file.
  Indexed checker(2, 1);
  const IndexReport report = build(checker, "a b c d", index_path());
  EXPECT_EQ("a 0\nb 1\nc 3\nd 5\n", index_contents());
  EXPECT_EQ(2, report.build_refused);
  EXPECT_EQ(2, checker.table.index_count());
}

TEST_F(BuildIndexTest, NulEndsTheWordButNotTheRead) {
  // The bytes "ab", NUL, "cd" form one token, indexed as ab; it runs to the blank at byte 5, which
  // is the offset of ef.
  Indexed checker(10, 1);
  build(checker, std::string("ab\0cd ef", 8), index_path());
  EXPECT_EQ("ab 0\nef 5\n", index_contents());
}

TEST_F(BuildIndexTest, FirstWordOutOfOrderWithItsLine) {
  struct Case {
    std::string dict;
    bool out_of_order;
    std::int64_t line;
    std::string word;
    std::string previous;
  };
  const std::string long_a = std::string(300, 'q') + "b";
  const std::string long_b = std::string(300, 'q') + "a";
  const Case cases[] = {
      {"a\nb\nB\nc\n", false, 0, "", ""},
      {"a\n\nc\nb\na\n", true, 4, "b", "c"},
      {"x y\r\nApple apple Zebra yak\n", true, 2, "Apple", "y"},
      {"abc ab", true, 1, "ab", "abc"},
      {long_a + "\n" + long_b + "\n", true, 2, long_b, long_a},
      {std::string("b\0z a", 6), true, 1, "a", "b"},
  };
  for (const Case& c : cases) {
    Indexed checker(10, 5);
    const IndexReport report = build(checker, c.dict, index_path());
    const UnsortedPair& pair = report.unsorted;
    EXPECT_EQ(c.out_of_order, pair.line != 0) << c.dict;
    if (!c.out_of_order || pair.line == 0) continue;
    EXPECT_EQ(c.line, pair.line) << c.dict;
    std::string word(pair.word_size, '?');
    std::string previous(pair.previous_size, '?');
    checker.dict_stream.read_at(pair.word_offset, word.data(), word.size());
    checker.dict_stream.read_at(pair.previous_offset, previous.data(),
                                previous.size());
    EXPECT_EQ(c.word, word) << c.dict;
    EXPECT_EQ(c.previous, previous) << c.dict;
  }
}

// The build reads `dict` mapped or through its window alike: the same
// index file as the plain sampling gives, the same entries and the same
// report, also for words longer than the window and NUL bytes.
TEST_F(BuildIndexTest, MappedAndWindowBuildTheSameIndex) {
  const std::string long_b(DictBytes::kWindowBytes + 10, 'b');
  const std::string long_c(3 * DictBytes::kWindowBytes, 'c');
  static constexpr char kWithNuls[] = "ab\0cd ef\0\0 g h i j k l m ";
  const std::string cases[] = {
      "apple\nbanana\ncherry\n",
      "\n\n a " + long_b + " " + long_c + "\r\nd e f g " + long_b + "x h\n",
      std::string(kWithNuls, sizeof kWithNuls - 1) + long_c,
      long_c + " " + long_b + " a\n\n",
      std::string(300, 'q') + "b " + std::string(300, 'q') + "a z y",
  };
  for (const std::string& dict : cases) {
    std::string index[3];
    IndexReport reports[3];
    TempDir dir;
    dir.write("file", dict);
    for (int mode = 0; mode < 3; ++mode) {
      Indexed checker(3, 2);
      // Mapped, through the window, and through the smallest window.
      ASSERT_TRUE(checker.dict_stream
                      .open(dir.file("file").c_str(),
                            mode == 0 ? DictBytes::Mode::kMapped
                                      : DictBytes::Mode::kWindow,
                            mode == 2 ? DictBytes::kMinWindowBytes
                                      : DictBytes::kWindowBytes)
                      .ok());
      IndexOptions options;
      // Kept in a named string because options holds only a pointer to its characters.
      const std::string path = index_path();
      options.index_path = path.c_str();
      ASSERT_TRUE(build_index(checker.parts(), options, &reports[mode]).ok());
      index[mode] = index_contents();
      const std::vector<plain::IndexLine> lines = plain::sample_index(dict, 2);
      EXPECT_EQ(plain::index_file(lines), index[mode]) << mode;
      // The table has three slots. The second dictionary has nine words, of which 1, 3, 5, 7 and 9
      // are sampled, so two are refused; with three slots or fewer needed the count is 0.
      EXPECT_EQ(static_cast<std::int64_t>(lines.size()) > 3
                    ? static_cast<std::int64_t>(lines.size()) - 3
                    : 0,
                reports[mode].build_refused);
      // Entries are accepted in dictionary order until the table is full, so slot n matches
      // sampled line n.
      for (int slot = 0; slot < checker.table.index_count(); ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        EXPECT_EQ(lines[s].word, checker.table.word(slot));
        EXPECT_EQ(lines[s].offset, checker.table.entry(slot).offset);
      }
    }
    for (int mode = 1; mode < 3; ++mode) {
      const UnsortedPair& first = reports[0].unsorted;
      const UnsortedPair& other = reports[mode].unsorted;
      EXPECT_EQ(first.line, other.line);
      EXPECT_EQ(first.word_offset, other.word_offset);
      EXPECT_EQ(first.previous_size, other.previous_size);
    }
  }
}

}  // namespace
