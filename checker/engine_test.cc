#include "fast_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "dict_stream.h"
#include "dictionary_files.h"
#include "word_table.h"

namespace {

// Two allocators with their own counters that refuse every 7th block, so
// that a plain and a fast table fed the same calls fail at the same calls.
template <int kWhich>
void* flaky_allocate(std::size_t n) {
  static int calls = 0;
  if (++calls % 7 == 0) return nullptr;
  return std::malloc(n);
}

struct Case {
  const char* name;
  int capacity;
  std::int16_t interval;
  int dict_words;
  bool sorted;
  bool random_offsets;  // index offsets as a hand-edited dictdx might hold
  bool flaky;           // allocations fail now and then
  bool nul_in_dict;     // zero bytes inside some dictionary words
  int lookups;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Differential : public ::testing::TestWithParam<Case> {
 protected:
  std::mt19937 rng{12345};

  int uniform(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  }

  // Words over a small alphabet, so that prefixes, equal words and words
  // that differ only in case are common.
  std::string random_word(int max_len) {
    // Besides letters and digits, the bytes next to A-Z and a-z, and
    // bytes whose low seven bits are capitals: none of them folds.
    static const char kChars[] = "abcdeABCDE019zZ@[`{\xc1\xda";
    std::string w;
    const int len = uniform(1, max_len);
    const int last = uniform(0, 3) == 0 ? 20 : 12;
    for (int i = 0; i < len; ++i) w.push_back(kChars[uniform(0, last)]);
    return w;
  }

  std::string random_space() {
    static const char* const kSpaces[] = {"\n", "\r\n", " ",
                                          "\t", "\n\n", " \n"};
    return kSpaces[uniform(0, 5)];
  }

  std::vector<std::string> make_dict_words(const Case& c) {
    std::vector<std::string> words;
    for (int i = 0; i < c.dict_words; ++i) words.push_back(random_word(8));
    if (c.sorted) {
      std::stable_sort(words.begin(), words.end(),
                       [](const std::string& a, const std::string& b) {
                         return compare_words(a, b) < 0;
                       });
    }
    return words;
  }

  // The index as build_index makes it (or with offsets picked at random),
  // added to both tables alike.
  void fill_index(const Case& c, const std::string& bytes, WordTable& plain,
                  WordTable& fast) {
    std::uint64_t pos = 0;
    std::int64_t count = 0;
    for (;;) {
      std::uint64_t offset = pos;
      std::string_view token;
      if (!read_token(bytes, &pos, &token)) break;
      if (is_sampled(++count, c.interval) != 1) continue;
      if (c.random_offsets) {
        offset = static_cast<std::uint64_t>(
            uniform(0, static_cast<int>(bytes.size()) + 5));
      }
      const std::string_view word = word_of_token(token);
      ASSERT_EQ(add_index_entry(plain, word, offset),
                add_index_entry(fast, word, offset));
    }
  }

  static void expect_same_tables(const WordTable& plain, const WordTable& fast,
                                 int step) {
    ASSERT_EQ(plain.index_count, fast.index_count) << "step " << step;
    ASSERT_EQ(plain.entry_count, fast.entry_count) << "step " << step;
    for (int slot = 0; slot < plain.entry_count; ++slot) {
      const auto s = static_cast<std::size_t>(slot);
      ASSERT_STREQ(plain.entries[s].word, fast.entries[s].word)
          << "slot " << slot << " step " << step;
    }
  }
};

TEST_P(Differential, FastPathsGiveThePlainAnswersAndTable) {
  const Case& c = GetParam();
  const std::vector<std::string> dict_words = make_dict_words(c);
  std::string bytes = uniform(0, 1) ? "  \n" : "";
  for (const std::string& w : dict_words) {
    bytes.append(w);
    // A zero byte ends a word as it is compared, though not as it is read.
    if (c.nul_in_dict && uniform(0, 9) == 0) {
      bytes.push_back('\0');
      bytes.append(random_word(3));
    }
    bytes.append(random_space());
  }

  DictStream dict;
  dict.assign(bytes);
  WordTable plain(c.capacity, c.flaky ? &flaky_allocate<0> : nullptr);
  WordTable fast_table(c.capacity, c.flaky ? &flaky_allocate<1> : nullptr);
  fill_index(c, bytes, plain, fast_table);
  FastLookup fast;

  // Earlier words of the stream come back, so that repeats hit the
  // unknown-word region and the answer cache.
  std::vector<std::string> seen;
  for (int step = 0; step < c.lookups; ++step) {
    std::string word;
    const int kind = uniform(0, 9);
    if (kind < 4 && !dict_words.empty()) {
      word = dict_words[static_cast<std::size_t>(
          uniform(0, static_cast<int>(dict_words.size()) - 1))];
      if (kind == 3) word.pop_back();  // often a prefix of a dictionary word
      for (char& ch : word) {
        if (uniform(0, 3) == 0 && ch >= 'a' && ch <= 'z') ch -= 0x20;
      }
      if (word.empty()) word.push_back('a');
    } else if (kind < 7 && !seen.empty()) {
      word = seen[static_cast<std::size_t>(
          uniform(0, static_cast<int>(seen.size()) - 1))];
      if (uniform(0, 1) == 0) {
        for (char& ch : word) {
          if (ch >= 'a' && ch <= 'z') ch -= 0x20;
        }
      }
    } else {
      word = random_word(kind == 9 ? 29 : 9);
    }
    seen.push_back(word);

    const int expected = check_word(plain, dict, word);
    ASSERT_EQ(expected, check_word(fast_table, dict, fast, word))
        << "word " << word << " step " << step;
    if (step % 97 == 0) expect_same_tables(plain, fast_table, step);
  }
  expect_same_tables(plain, fast_table, c.lookups);
}

// The table fills in every case but the last ones, and the sparse index
// stops short of the dictionary's end where capacity * interval is smaller
// than the dictionary.
const Case kCases[] = {
    {"SortedSmallTable", 60, 5, 200, true, false, false, false, 3000},
    {"SortedPastTheIndexReach", 20, 3, 3000, true, false, false, false, 3000},
    {"SortedEveryWordIndexed", 400, 1, 300, true, false, false, false, 2000},
    {"SortedLargeRoom", 5000, 20, 4000, true, false, false, false, 4000},
    {"UnsortedDict", 40, 4, 1500, false, false, false, false, 3000},
    {"UnsortedEveryWordIndexed", 100, 1, 60, false, false, false, false, 1000},
    {"RandomOffsets", 50, 5, 800, true, true, false, false, 2000},
    {"FlakyMemory", 80, 5, 600, true, false, true, false, 3000},
    {"FlakyMemoryUnsorted", 80, 2, 600, false, false, true, false, 3000},
    {"EmptyDict", 10, 5, 0, true, false, false, false, 200},
    {"OneWordDict", 10, 5, 1, true, false, false, false, 200},
    {"NoRoomForUnknownWords", 4, 1, 4, true, false, false, false, 500},
    {"ZeroBytesInDict", 50, 5, 800, true, false, false, true, 2000},
    {"ZeroBytesPastTheIndexReach", 20, 3, 2000, true, false, false, true, 2000},
};

INSTANTIATE_TEST_SUITE_P(RandomWordStreams, Differential,
                         ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

// Folding eight bytes at a time, with bytes of any value after the word,
// gives the key and hash of folding byte by byte; words that differ only in
// A-Z case share them.
TEST(FoldedWordTest, WideReadsAndCaseGiveTheSameKey) {
  std::mt19937 rng(7);
  const std::string bytes = "aAzZ@[`{09\xc1\xda\xff\x80";
  for (int round = 0; round < 3000; ++round) {
    const std::size_t n = rng() % 34;
    std::string buffer;
    for (std::size_t i = 0; i < n + 24; ++i) {
      buffer.push_back(bytes[rng() % bytes.size()]);
    }
    const std::string_view word(buffer.data(), n);
    const std::string alone(word);  // nothing after it to read
    const FoldedWord plain(alone);
    std::string upper(word);
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    const FoldedWord upper_word(upper);
    for (std::size_t readable = n; readable <= buffer.size(); ++readable) {
      const FoldedWord wide(word, readable);
      ASSERT_EQ(plain.hash, wide.hash) << n << " " << readable;
      ASSERT_EQ(0, std::memcmp(plain.key, wide.key, sizeof plain.key))
          << n << " " << readable;
    }
    EXPECT_EQ(plain.hash, upper_word.hash) << word;
    EXPECT_EQ(0, std::memcmp(plain.key, upper_word.key, sizeof plain.key));
    EXPECT_EQ(n >= 1 && n <= FoldedWord::kMaxBytes, plain.cacheable());
  }
}

// A fast lookup used with a second table and dictionary starts afresh
// rather than answer from what it learnt of the first.
TEST(FastLookupTest, NewTableAndDictionaryAreNoticed) {
  FastLookup fast;
  DictStream first;
  first.assign("apple\nbanana\ncherry\n");
  {
    WordTable table(10);
    ASSERT_EQ(1, add_index_entry(table, "apple", 0));
    EXPECT_EQ(1, check_word(table, first, fast, "banana"));
    EXPECT_EQ(-1, check_word(table, first, fast, "date"));
  }
  DictStream second;
  second.assign("banana\ndate\n");
  WordTable table(10);
  ASSERT_EQ(1, add_index_entry(table, "banana", 0));
  EXPECT_EQ(1, check_word(table, second, fast, "date"));
  EXPECT_EQ(-1, check_word(table, second, fast, "apple"));
  EXPECT_EQ(-1, check_word(table, second, fast, "cherry"));
  ASSERT_EQ(3, table.entry_count);
  EXPECT_STREQ("apple", table.entries[1].word);
  EXPECT_STREQ("cherry", table.entries[2].word);
}

// Behind the last index entry, a long ascending run of words is searched
// by halving; a word out of order there makes the lookup read forward as
// the plain one does, stopping at the first word that sorts after it.
TEST(FastLookupTest, TailOutOfOrderReadsForward) {
  std::string sorted;
  for (int i = 0; i < 500; ++i) {
    sorted.append("w").append(std::to_string(1000 + i)).append("\n");
  }
  const std::string unsorted = sorted + "a\nw1600\n";
  for (const std::string& bytes : {sorted, unsorted}) {
    DictStream dict;
    dict.assign(bytes);
    WordTable plain(5);
    WordTable fast_table(5);
    ASSERT_EQ(1, add_index_entry(plain, "w1000", 0));
    ASSERT_EQ(1, add_index_entry(fast_table, "w1000", 0));
    FastLookup fast;
    for (const char* word : {"w1000", "w1499", "W1250", "w1250x", "w1600", "a",
                             "w0999", "w2000", "w1377"}) {
      EXPECT_EQ(check_word(plain, dict, word),
                check_word(fast_table, dict, fast, word))
          << word << (bytes == sorted ? " sorted" : " unsorted");
    }
  }
}

}  // namespace
