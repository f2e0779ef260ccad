#include "dictionary_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "checker_config.h"
#include "plain_checker.h"
#include "test_files.h"

using testing_support::MemoryFile;
using testing_support::MemoryStream;
using testing_support::TempDir;

namespace {

using Pairs = std::vector<std::pair<std::string, std::uint64_t>>;

// Every pair that repeated reads take from `bytes`.
Pairs read_pairs(const std::string& bytes) {
  MemoryFile file(bytes);
  ByteReader in(file.fd());
  Pairs pairs;
  ByteBuffer word;
  std::uint64_t number = 0;
  while (read_word_and_hex(in, &word, &number) == 1) {
    pairs.emplace_back(word.view(), number);
    if (pairs.size() > 100) break;  // a read that never ends is a fault
  }
  return pairs;
}

TEST(ReadWordAndHexTest, Cases) {
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  struct Case {
    std::string input;
    Pairs expected;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\r\n\v\f", {}},
      {"apple 0\nfig 1e\nkiwi 3b\n",
       {{"apple", 0}, {"fig", 0x1e}, {"kiwi", 0x3b}}},
      {"apple 0\r\nfig 22\r\n", {{"apple", 0}, {"fig", 0x22}}},
      {"FIG 1E\nx AbCdEf", {{"FIG", 0x1e}, {"x", 0xabcdef}}},
      {"a   \t 10", {{"a", 0x10}}},
      {"a\n10\nb\n\n20", {{"a", 0x10}, {"b", 0x20}}},
      // A word without a number keeps the number of the pair before it.
      {"a 5\nw\nx 7", {{"a", 5}, {"w", 5}, {"x", 7}}},
      // Hexadecimal letters after a word are its number.
      {"a 5\nb\nc 7", {{"a", 5}, {"b", 0xc}, {"7", 0xc}}},
      {"lonely", {{"lonely", 0}}},
      // The first byte that is not a digit stays for the next read.
      {"a 12zz 5", {{"a", 0x12}, {"zz", 5}}},
      {"a 0x10", {{"a", 0}, {"x10", 0}}},
      {"a -5", {{"a", 0}, {"-5", 0}}},
      {"a +5 w 6", {{"a", 0}, {"+5", 0}, {"w", 6}}},
      {"w " + std::string(40, 'f'), {{"w", kMax}}},
      {"w 0000000000000000000000000000001", {{"w", 1}}},
      {"w 10000000000000000", {{"w", kMax}}},
      {"w ffffffffffffffff", {{"w", kMax}}},
      {"w 123456789abcdef0", {{"w", 0x123456789abcdef0}}},
      {std::string("ab\0cd 3", 7), {{"ab", 3}}},
      {std::string(100, 'L') + " 9", {{std::string(100, 'L'), 9}}},
      {"\x1a 1 \xff\x80 2", {{"\x1a", 1}, {"\xff\x80", 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, read_pairs(c.input)) << "input: " << c.input;
  }
}

// Where a word (all its bytes) or a run of white space or digits passes
// its limit, the read stops there with -2, having taken no more than the
// limit and a block of input.
TEST(ReadWordAndHexTest, LimitsEndTheRead) {
  struct Case {
    std::string input;
    std::uint64_t max_word;
    std::uint64_t max_run;
    int result;
    std::string word;  // when the result is 1
  };
  const Case cases[] = {
      {"apple 0\n", 5, 100, 1, "apple"},
      {"apple 0\n", 4, 100, -2, ""},
      // The bytes after a NUL count toward the word's limit.
      {std::string("ab\0cdef 0", 10), 5, 100, -2, ""},
      {std::string("ab\0cd 0", 8), 5, 100, 1, "ab"},
      {std::string(300, ' ') + "a 0", 5, 299, -2, ""},
      {std::string(300, ' ') + "a 0", 5, 300, 1, "a"},
      {"a " + std::string(200, '0') + "1", 5, 150, -2, ""},
      {"a " + std::string(200, '0') + "1", 5, 201, 1, "a"},
      {"a" + std::string(100, ' ') + "1", 5, 99, -2, ""},
  };
  for (const Case& c : cases) {
    MemoryFile file(c.input);
    ByteReader in(file.fd());
    ByteBuffer word;
    std::uint64_t number = 0;
    EXPECT_EQ(c.result,
              read_word_and_hex(in, &word, &number, c.max_word, c.max_run))
        << c.input.size() << " bytes, limits " << c.max_word << " "
        << c.max_run;
    if (c.result == 1) {
      EXPECT_EQ(c.word, word.view());
    }
  }
}

TEST(IsSampledTest, EveryIntervalthWordFromTheFirst) {
  struct Case {
    std::int64_t count;
    std::int16_t interval;
    int expected;
  };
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

TEST(WriteIndexLineTest, Format) {
  struct Case {
    std::string word;
    std::uint64_t offset;
    std::string expected;
  };
  const Case cases[] = {
      {"apple", 0, "apple 0\n"},
      {"fig", 0x1e, "fig 1e\n"},
      {"Kiwi", 0x3b, "Kiwi 3b\n"},
      {"big", 0x80000000, "big 80000000\n"},
      {"huge", 0x123456789ab, "huge 123456789ab\n"},
      {"max", ~std::uint64_t{0}, "max ffffffffffffffff\n"},
  };
  for (const Case& c : cases) {
    MemoryStream out;
    FdWriter writer(fileno(out.file()));
    write_index_line(c.word, c.offset, &writer);
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(c.expected, out.contents()) << c.word;
  }
}

class BuildIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/build-index-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override {
    unlink(index_path().c_str());
    rmdir(dir_.c_str());
  }
  std::string index_path() const { return dir_ + "/dictdx"; }
  std::string index_contents() const {
    std::ifstream in(index_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in),
                       std::istreambuf_iterator<char>());
  }
  std::string dir_;
};

// A word table and a dictionary stream for one index, with the sample
// interval of `config`.
struct Indexed {
  explicit Indexed(const CheckerConfig& config)
      : table(config.capacity), interval(config.sample_interval) {}
  IndexParts parts() { return {table, dict_stream, interval}; }

  WordTable table;
  DictStream dict_stream;
  std::int16_t interval;
};

// Builds the index of `dict` into the test's directory.
IndexReport build(Indexed& checker, const std::string& dict,
                  const std::string& path) {
  EXPECT_TRUE(checker.dict_stream.assign(dict));
  IndexOptions options;
  options.index_path = path.c_str();
  IndexReport report;
  EXPECT_TRUE(build_index(checker.parts(), options, &report));
  return report;
}

TEST_F(BuildIndexTest, SamplesEveryFifthWordWithStoredOffsets) {
  Indexed checker(CheckerConfig{10, 5});
  const IndexReport report =
      build(checker,
            "\n\n apple\r\nbanana\r\ncherry\r\ndate\r\nelder\r\nfig\r\n"
            "grape\r\nhazel\r\niris\r\njuniper\r\nkiwi\r\n",
            index_path());
  EXPECT_EQ("apple 0\nfig 25\nkiwi 47\n", index_contents());
  ASSERT_EQ(3, checker.table.index_count());
  EXPECT_EQ(0x47u, checker.table.entry(2).offset);
  EXPECT_EQ(0, report.build_refused);
  EXPECT_FALSE(report.index_unwritten);
  EXPECT_FALSE(report.out_of_order);
}

TEST_F(BuildIndexTest, RefusedEntriesAreStillWritten) {
  Indexed checker(CheckerConfig{2, 1});
  const IndexReport report = build(checker, "a b c d", index_path());
  EXPECT_EQ("a 0\nb 1\nc 3\nd 5\n", index_contents());
  EXPECT_EQ(2, report.build_refused);
  EXPECT_EQ(2, checker.table.index_count());
}

TEST_F(BuildIndexTest, NulEndsTheWordButNotTheRead) {
  Indexed checker(CheckerConfig{10, 1});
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
    Indexed checker(CheckerConfig{10, 5});
    const IndexReport report = build(checker, c.dict, index_path());
    EXPECT_EQ(c.out_of_order, report.out_of_order) << c.dict;
    if (!c.out_of_order || !report.out_of_order) continue;
    EXPECT_EQ(c.line, report.out_of_order_line) << c.dict;
    std::string word(report.word_size, '?');
    std::string previous(report.previous_size, '?');
    checker.dict_stream.read_at(report.word_offset, word.data(), word.size());
    checker.dict_stream.read_at(report.previous_offset, previous.data(),
                                previous.size());
    EXPECT_EQ(c.word, word) << c.dict;
    EXPECT_EQ(c.previous, previous) << c.dict;
  }
}

// The build reads `dict` mapped or through its window alike: the same
// index file as the plain sampling gives, the same entries and the same
// report, also for words longer than the window and NUL bytes.
TEST_F(BuildIndexTest, MappedAndWindowBuildTheSameIndex) {
  const std::string long_b(DictStream::kWindowBytes + 10, 'b');
  const std::string long_c(3 * DictStream::kWindowBytes, 'c');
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
      Indexed checker(CheckerConfig{3, 2});
      // Mapped, through the window, and through the smallest window.
      ASSERT_TRUE(checker.dict_stream.open(
          dir.file("file").c_str(),
          mode == 0 ? DictStream::Mode::kMapped : DictStream::Mode::kWindow,
          mode == 2 ? DictStream::kMinWindowBytes : DictStream::kWindowBytes));
      IndexOptions options;
      const std::string path = index_path();
      options.index_path = path.c_str();
      ASSERT_TRUE(build_index(checker.parts(), options, &reports[mode]));
      index[mode] = index_contents();
      const std::vector<plain::IndexLine> lines = plain::sample_index(dict, 2);
      EXPECT_EQ(plain::index_file(lines), index[mode]) << mode;
      EXPECT_EQ(static_cast<std::int64_t>(lines.size()) > 3
                    ? static_cast<std::int64_t>(lines.size()) - 3
                    : 0,
                reports[mode].build_refused);
      for (int slot = 0; slot < checker.table.index_count(); ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        EXPECT_EQ(lines[s].word, checker.table.word(slot));
        EXPECT_EQ(lines[s].offset, checker.table.entry(slot).offset);
      }
    }
    for (int mode = 1; mode < 3; ++mode) {
      EXPECT_EQ(reports[0].out_of_order, reports[mode].out_of_order);
      EXPECT_EQ(reports[0].out_of_order_line, reports[mode].out_of_order_line);
      EXPECT_EQ(reports[0].word_offset, reports[mode].word_offset);
      EXPECT_EQ(reports[0].previous_size, reports[mode].previous_size);
    }
  }
}

}  // namespace
