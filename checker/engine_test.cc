// The engine of word_table.h against the plain model of the design, on
// random word streams: every answer and, now and then, every table slot
// must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "checker/checker_limits.h"
#include "checker/dict_bytes.h"
#include "checker/dictionary_files.h"
#include "checker/testing/plain_checker.h"
#include "checker/word_table.h"
#include "tests/support/test_files.h"

using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Allocators with their own counters that refuse every 7th block, so that
// a plain and an engine table fed the same calls fail at the same calls.
template <int kWhich>
void* flaky_allocate(std::size_t n, void*) {
  static int calls = 0;
  if (++calls % 7 == 0) return nullptr;
  return std::malloc(n);
}

// Speed structures that can never be had.
void* no_speed_memory(std::size_t, void*) { return nullptr; }

struct Case {
  const char* name;
  int capacity;
  std::int16_t interval;
  int dict_words;
  bool sorted;
  bool random_offsets;  // index offsets as a hand-edited dictdx might hold
  bool flaky;           // word copies fail now and then
  bool nul_in_dict;     // zero bytes inside some dictionary words
  int lookups;
  bool windowed = false;  // the dictionary read through its window
  bool no_speed = false;  // no memory for the speed structures
  int long_words = 0;     // dictionary words longer than the window
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each case through the lookup as it is made at first, and with the set of
// the dictionary's words made early (for a dictionary that ascends).
class Differential : public ::testing::TestWithParam<std::tuple<Case, bool>> {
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
    for (int i = 0; i < c.long_words; ++i) {
      std::string w = random_word(8);
      w.append(DictBytes::kWindowBytes +
                   static_cast<std::size_t>(uniform(-200, 200)),
               'b');
      words.push_back(w);
    }
    if (c.sorted) {
      std::stable_sort(words.begin(), words.end(),
                       [](const std::string& a, const std::string& b) {
                         return compare_words(a, b) < 0;
                       });
    } else {
      std::shuffle(words.begin(), words.end(), rng);
    }
    return words;
  }

  // The index as build_index makes it (or with offsets picked at random),
  // added to both tables alike.
  void fill_index(const Case& c, const std::string& bytes, plain::Table& model,
                  WordTable& engine) {
    for (plain::IndexLine line : plain::sample_index(bytes, c.interval)) {
      if (c.random_offsets) {
        line.offset = static_cast<std::uint64_t>(
            uniform(0, static_cast<int>(bytes.size()) + 5));
      }
      ASSERT_EQ(plain::add_index_entry(model, line.word, line.offset),
                engine.add_index_entry(line.word, line.offset));
    }
  }

  static void expect_same_tables(const WordTable& engine,
                                 const plain::Table& model, int step) {
    std::string why;
    ASSERT_TRUE(plain::same_slots(engine, model, &why))
        << why << " at step " << step;
  }
};

TEST_P(Differential, EngineGivesThePlainAnswersAndTable) {
  const Case& c = std::get<0>(GetParam());
  const bool words_early = std::get<1>(GetParam());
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

  DictBytes dict;
  TempDir dir;
  const std::string path = dir.file("dict");
  write_file(path, bytes);
  if (c.windowed) {
    ASSERT_TRUE(dict.open(path.c_str(), DictBytes::Mode::kWindow).ok());
    ASSERT_TRUE(dict.windowed() || bytes.empty());
  } else {
    ASSERT_TRUE(dict.assign(bytes));
  }
  plain::Table model(c.capacity,
                     c.flaky ? Memory{&flaky_allocate<0>} : Memory());
  TableMemory memory;
  if (c.flaky) {
    memory.words = Memory{&flaky_allocate<1>};
    memory.chunk_bytes = 0;  // a block for every copy, as the model asks
  }
  if (c.no_speed) memory.speed = Memory{&no_speed_memory};
  WordTable engine(c.capacity, memory);
  if (words_early) engine.set_words_after(40);
  fill_index(c, bytes, model, engine);

  // Earlier words of the stream come back, so that repeats hit the
  // unknown-word region and the answer cache.
  std::vector<std::string> seen;
  for (int step = 0; step < c.lookups; ++step) {
    std::string word;
    const int kind = uniform(0, 9);
    if (kind < 4 && !dict_words.empty()) {
      word = dict_words[static_cast<std::size_t>(
          uniform(0, static_cast<int>(dict_words.size()) - 1))];
      word.resize(std::min<std::size_t>(word.size(), kMaxWord));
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
      word = random_word(kind == 9 ? kMaxWord : 9);
    }
    seen.push_back(word);

    const int expected = plain::check_word(model, bytes, word);
    ASSERT_EQ(expected, engine.check_word(dict, FoldedWord(word)))
        << "word " << word << " step " << step;
    if (step % 97 == 0) expect_same_tables(engine, model, step);
  }
  expect_same_tables(engine, model, c.lookups);
  // The set is made for a dictionary held whole whose words ascend, with
  // an index that keeps the rule of an index file, and memory for it.
  if (words_early && c.lookups > 40 && !c.no_speed && !c.windowed &&
      !c.random_offsets && c.sorted && !c.nul_in_dict && c.dict_words > 0) {
    EXPECT_TRUE(engine.has_dictionary_words());
  }
  if (!c.sorted && c.dict_words > 100) {
    EXPECT_FALSE(engine.has_dictionary_words());
  }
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
    {"WindowSorted", 60, 5, 3000, true, false, false, true, 3000, true},
    {"WindowPastTheIndexReach", 20, 3, 4000, true, false, false, false, 3000,
     true},
    {"WindowUnsortedRandomOffsets", 40, 4, 3000, false, true, false, true, 3000,
     true},
    {"WindowLongWords", 30, 2, 300, true, false, false, false, 2000, true,
     false, 6},
    {"LongWordsMapped", 30, 2, 300, true, false, false, true, 2000, false,
     false, 6},
    {"NoSpeedStructures", 300, 5, 2000, true, false, false, false, 3000, false,
     true},
    {"NoSpeedStructuresFlaky", 80, 3, 800, false, true, true, false, 3000, true,
     true},
};

INSTANTIATE_TEST_SUITE_P(
    RandomWordStreams, Differential,
    ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Case, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "WordsEarly" : "");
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
    const FoldedWord plain_word(alone);
    std::string upper(word);
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    const FoldedWord upper_word(upper);
    for (std::size_t readable = n; readable <= buffer.size(); ++readable) {
      const FoldedWord wide(word, readable);
      ASSERT_EQ(plain_word.hash, wide.hash) << n << " " << readable;
      ASSERT_EQ(0, std::memcmp(plain_word.key, wide.key, sizeof wide.key))
          << n << " " << readable;
    }
    EXPECT_EQ(plain_word.hash, upper_word.hash) << word;
    EXPECT_EQ(
        0, std::memcmp(plain_word.key, upper_word.key, sizeof plain_word.key));
    EXPECT_EQ(n >= 1 && n <= FoldedWord::kMaxBytes, plain_word.cacheable());
  }
}

// Behind the last index entry, a long ascending run of words is searched
// by halving; a word out of order there makes the lookup read forward as
// the plain one does, stopping at the first word that sorts after it.
TEST(EngineTest, TailOutOfOrderReadsForward) {
  std::string sorted;
  for (int i = 0; i < 500; ++i) {
    sorted.append("w").append(std::to_string(1000 + i)).append("\n");
  }
  const std::string unsorted = sorted + "a\nw1600\n";
  for (const std::string& bytes : {sorted, unsorted}) {
    DictBytes dict;
    ASSERT_TRUE(dict.assign(bytes));
    plain::Table model(5);
    WordTable engine(5);
    ASSERT_EQ(1, plain::add_index_entry(model, "w1000", 0));
    ASSERT_EQ(1, engine.add_index_entry("w1000", 0));
    for (const char* word : {"w1000", "w1499", "W1250", "w1250x", "w1600", "a",
                             "w0999", "w2000", "w1377"}) {
      EXPECT_EQ(plain::check_word(model, bytes, word),
                engine.check_word(dict, FoldedWord(word)))
          << word << (bytes == sorted ? " sorted" : " unsorted");
    }
    EXPECT_EQ(bytes == sorted, engine.has_tail_samples());
  }
}

// After some thousand lookups, find_block on an index in strictly
// ascending order halves only the slots that share the word's first two
// bytes; it must find the slot that the design's halving of all slots
// finds, for words in, between, before and after the buckets. An index
// out of order, or with a word twice, keeps the halving of all slots.
TEST(EngineTest, FindBlockThroughBucketsIsTheHalvingOfAllSlots) {
  std::mt19937 random(7);
  const std::string bytes = "aabcmzzAZ0129[`{\x7f\x80\xe9";
  const auto random_word = [&](std::size_t max_length) {
    std::string word(1 + random() % max_length, 'a');
    for (char& c : word) c = bytes[random() % bytes.size()];
    return word;
  };
  std::vector<std::string> words;
  for (int i = 0; i < 600; ++i) words.push_back(random_word(i % 2 ? 3 : 12));
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return compare_words(a, b) < 0;
  });
  words.erase(std::unique(words.begin(), words.end(),
                          [](const auto& a, const auto& b) {
                            return compare_words(a, b) == 0;
                          }),
              words.end());
  std::vector<std::string> probes = {
      "",       "a",    "A",
      "zzzzzz", "\xff", "0",
      "ma",     "Zz9",  "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
  for (const std::string& w : words) {
    probes.push_back(w);
    probes.push_back(w + "a");
    probes.push_back(w.substr(0, w.size() - 1));
  }
  for (int i = 0; i < 2000; ++i) probes.push_back(random_word(10));

  std::vector<std::string> unsorted = words;
  std::swap(unsorted[10], unsorted[300]);
  std::vector<std::string> twice = words;
  twice[200] = twice[201];
  for (const auto* index : {&words, &unsorted, &twice}) {
    const int n = static_cast<int>(index->size());
    WordTable engine(n + 10);
    plain::Table model(n + 10);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(1, engine.add_index_entry((*index)[i], 0));
      ASSERT_EQ(1, plain::add_index_entry(model, (*index)[i], 0));
    }
    DictBytes dict;
    ASSERT_TRUE(dict.assign("a"));
    // Words the cache has not seen: each one a lookup past it.
    for (int i = 0; i < 5000; ++i) {
      std::string word = "x";
      word += std::to_string(i);
      if (i == 4000) {
        EXPECT_FALSE(engine.has_buckets());
      }
      ASSERT_EQ(-1, engine.check_word(dict, FoldedWord(word)));
    }
    ASSERT_TRUE(engine.has_answer_cache());
    EXPECT_EQ(index == &words, engine.has_buckets());
    for (const std::string& probe : probes) {
      EXPECT_EQ(plain::find_block(model, probe),
                engine.find_block(FoldedWord(probe)))
          << "probe '" << probe << "', index "
          << (index == &words ? "sorted" : "not strictly ascending");
    }
  }
}

// The speed structures appear only once the text asks for them: a few
// words use none, many make the answer cache, and an unknown word makes
// the hash of the unknown words.
TEST(EngineTest, StructuresAreMadeWhenNeeded) {
  DictBytes dict;
  ASSERT_TRUE(dict.assign("and cat dog"));
  WordTable table(100);
  ASSERT_EQ(1, table.add_index_entry("and", 0));
  EXPECT_EQ(1, table.check_word(dict, FoldedWord("cat")));
  EXPECT_FALSE(table.has_unknown_hash());
  EXPECT_FALSE(table.has_answer_cache());
  EXPECT_EQ(-1, table.check_word(dict, FoldedWord("eel")));
  EXPECT_TRUE(table.has_unknown_hash());
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(1, table.check_word(dict, FoldedWord("dog")));
  EXPECT_TRUE(table.has_answer_cache());
  // The unknown word found before the cache is answered from it as well.
  EXPECT_EQ(-1, table.check_word(dict, FoldedWord("EEL")));
  EXPECT_EQ(2, table.entry_count());
}

}  // namespace
