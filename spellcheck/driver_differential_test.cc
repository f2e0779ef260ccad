// The checker's whole text loop, run through the engine, against a model
// of the same loop made of the plain operations of the design: the output
// bytes and the unknown-word region must come out the same for any
// dictionary and index, also where the table fills during the run. And a
// large dictionary that the index does not reach to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "checker/checker_limits.h"
#include "checker/dict_bytes.h"
#include "checker/dictionary_files.h"
#include "checker/testing/plain_checker.h"
#include "checker/word_table.h"
#include "spellcheck/checker_driver.h"
#include "spellcheck/checker_state.h"
#include "spellcheck/testing/output_model.h"
#include "tests/support/test_files.h"

using testing_support::MemoryFile;
using testing_support::MemoryStream;

namespace {

// What check_file writes for `text`, with every word of at most 29 bytes
// looked up by the plain check_word in `table`.
std::string model_output(std::string_view text, plain::Table& table,
                         std::string_view dict) {
  return model_check_output(text, [&](std::string_view word) {
    return word.size() > static_cast<std::size_t>(kMaxWord) ||
           plain::check_word(table, dict, word) == -1;
  });
}

// Where the index offsets point.
enum class Offsets {
  kBuilt,        // as build_index takes them
  kInsideWords,  // some into a word, the last entry's included
  kPastTheEnd,   // some at or far past the end of the dictionary
  kShuffled,     // the entries out of dictionary order
};

struct DriverCase {
  const char* name;
  int capacity;
  std::int16_t interval;
  int dict_words;
  int index_limit;  // at most this many index entries, as a dictdx of an
                    // older or shorter dictionary holds; -1: no limit
  bool sorted;
  Offsets offsets;
  bool nul_in_dict;
  int files;
  int text_bytes;  // of each file
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

class DriverDifferential : public ::testing::TestWithParam<DriverCase> {
 protected:
  std::mt19937 rng{20261222};

  int uniform(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  }

  // Dictionary words: letters and digits in both cases, bytes that fold
  // differently from letters (0x5B-0x60, 0x80-0xFF, '@', '{'), long shared
  // prefixes, now and then a word past 29 and past 99 bytes.
  std::string dict_word() {
    static const char kBytes[] = "abcABCzZ09@[\\]^_`{\x7f\x80\xc1\xda\xff";
    std::string w = uniform(0, 2) == 0 ? "Sharedpre" : "";
    const int kind = uniform(0, 30);
    const int len = kind == 0 ? uniform(30, 130) : uniform(1, 10);
    const int last = uniform(0, 2) == 0 ? static_cast<int>(sizeof kBytes) - 2
                                        : 8;  // letters and digits only
    for (int i = 0; i < len; ++i) w.push_back(kBytes[uniform(0, last)]);
    return w;
  }

  std::string text_word() {
    static const char kAlnum[] = "abcABCzZ09";
    std::string w;
    const int len = uniform(0, 12) == 0 ? uniform(28, 31) : uniform(1, 10);
    for (int i = 0; i < len; ++i) w.push_back(kAlnum[uniform(0, 9)]);
    return w;
  }

  std::string make_dict(const DriverCase& c, std::vector<std::string>* words) {
    for (int i = 0; i < c.dict_words; ++i) words->push_back(dict_word());
    if (c.sorted) {
      std::stable_sort(words->begin(), words->end(),
                       [](const std::string& a, const std::string& b) {
                         return compare_words(a, b) < 0;
                       });
    }
    static const char* const kSpaces[] = {"\n", "\r\n", " ", "\t\n", "\n\n"};
    std::string bytes = "\r\n";
    for (const std::string& w : *words) {
      bytes += w;
      if (c.nul_in_dict && uniform(0, 7) == 0)
        bytes += std::string(1, '\0') + "q";
      bytes += kSpaces[uniform(0, 4)];
    }
    return bytes;
  }

  void fill_index(const DriverCase& c, const std::string& bytes,
                  plain::Table& model, WordTable& engine) {
    std::vector<std::pair<std::string, std::uint64_t>> entries;
    for (const plain::IndexLine& line :
         plain::sample_index(bytes, c.interval)) {
      std::uint64_t offset = line.offset;
      std::uint64_t start = offset;
      while (is_space_byte(static_cast<unsigned char>(bytes[start]))) ++start;
      if (c.offsets == Offsets::kInsideWords && uniform(0, 2) == 0) {
        offset = start + static_cast<std::uint64_t>(uniform(0, 2));
      } else if (c.offsets == Offsets::kPastTheEnd && uniform(0, 3) == 0) {
        offset = uniform(0, 1)
                     ? bytes.size() + static_cast<std::uint64_t>(uniform(0, 1))
                     : ~std::uint64_t{0};
      }
      entries.emplace_back(line.word, offset);
    }
    if (c.index_limit >= 0 &&
        entries.size() > static_cast<std::size_t>(c.index_limit)) {
      entries.resize(static_cast<std::size_t>(c.index_limit));
    }
    if (c.offsets == Offsets::kShuffled) {
      std::shuffle(entries.begin(), entries.end(), rng);
    }
    if (c.offsets == Offsets::kInsideWords && !entries.empty()) {
      // The last entry starts the long read behind the index.
      entries.back().second += 1;
    }
    for (const auto& [word, offset] : entries) {
      const int added = plain::add_index_entry(model, word, offset);
      ASSERT_EQ(added, engine.add_index_entry(word, offset));
      if (added == -1) break;
    }
  }

  // A text of words of the dictionary (in other capitals, cut short, split
  // where they hold other bytes), other words, runs of 28 to 31 word
  // characters, CR LF, lone CR, NUL, tabs, punctuation and long lines.
  std::string make_text(const std::vector<std::string>& dict_words,
                        std::size_t size) {
    std::string text;
    while (text.size() < size) {
      const int kind = uniform(0, 14);
      if (kind < 6 && !dict_words.empty()) {
        std::string w = dict_words[static_cast<std::size_t>(
            uniform(0, static_cast<int>(dict_words.size()) - 1))];
        for (char& ch : w) {
          if (!model_is_word_char(ch)) ch = '-';
          if (ch >= 'a' && ch <= 'z' && uniform(0, 3) == 0) ch -= 0x20;
        }
        if (uniform(0, 4) == 0) w.pop_back();
        text += w;
      } else if (kind < 10) {
        text += text_word();
      } else if (kind == 10) {
        text += "\r\n";
      } else if (kind == 11) {
        text += uniform(0, 1) ? "\n" : "\r";
      } else if (kind == 12) {
        text += uniform(0, 3) == 0 ? std::string(1, '\0') : "\t";
      } else {
        text += "',.-"[uniform(0, 3)];
      }
      if (uniform(0, 1) == 0) text += ' ';
    }
    text.resize(size);
    return text;
  }
};

TEST_P(DriverDifferential, OutputAndTableAsThePlainLookupGives) {
  const DriverCase& c = GetParam();
  std::vector<std::string> dict_words;
  const std::string bytes = make_dict(c, &dict_words);

  plain::Table model(c.capacity);
  MemoryStream out;
  Checker checker(CheckerConfig{c.capacity, c.interval}, out.file());
  ASSERT_TRUE(checker.dict_stream.assign(bytes));
  fill_index(c, bytes, model, checker.table);

  std::string expected;
  for (int f = 0; f < c.files; ++f) {
    std::string text =
        make_text(dict_words, static_cast<std::size_t>(c.text_bytes));
    if (text.size() > 2 * ByteReader::kBufferSize) {
      // A CR LF split by the end of the first read, a word by the second.
      text.replace(ByteReader::kBufferSize - 1, 2, "\r\n");
      text.replace(2 * ByteReader::kBufferSize - 3, 6, "wOrdxy");
    }
    expected += model_output(text, model, bytes);
    MemoryFile file(text);
    ByteReader in(file.fd());
    ASSERT_TRUE(check_file(checker, in).ok());
  }
  const std::string got = out.contents();
  ASSERT_EQ(expected.size(), got.size());
  EXPECT_TRUE(expected == got)
      << "first difference at byte "
      << std::mismatch(expected.begin(), expected.end(), got.begin()).first -
             expected.begin();
  std::string why;
  EXPECT_TRUE(plain::same_slots(checker.table, model, &why)) << why;
}

// The tables but the last ones have room for some tens of unknown words and
// fill during the first file, so that later unknown words are looked up
// again at every occurrence.
const DriverCase kDriverCases[] = {
    {"TableFillsDuringTheRun", 150, 5, 600, -1, true, Offsets::kBuilt, false, 3,
     6000},
    {"IndexStopsShortOfTheEnd", 100, 3, 1500, 40, true, Offsets::kBuilt, false,
     2, 5000},
    {"UnsortedDictionary", 250, 4, 800, -1, false, Offsets::kBuilt, false, 2,
     5000},
    {"OffsetsInsideWords", 300, 5, 1200, 150, true, Offsets::kInsideWords,
     false, 2, 5000},
    {"OffsetsPastTheEnd", 200, 5, 600, -1, true, Offsets::kPastTheEnd, false, 2,
     5000},
    {"ShuffledIndex", 200, 5, 600, -1, true, Offsets::kShuffled, false, 2,
     5000},
    {"ZeroBytesInDictionary", 300, 4, 1200, 200, true, Offsets::kInsideWords,
     true, 2, 5000},
    {"EmptyDictionary", 20, 5, 0, -1, true, Offsets::kBuilt, false, 2, 3000},
    {"NoRoomForUnknownWords", 30, 5, 400, -1, true, Offsets::kBuilt, false, 2,
     3000},
    {"TextOverSeveralReads", 450, 5, 2000, -1, true, Offsets::kBuilt, false, 1,
     2 * static_cast<int>(ByteReader::kBufferSize) + 500},
};

INSTANTIATE_TEST_SUITE_P(RandomRuns, DriverDifferential,
                         ::testing::ValuesIn(kDriverCases),
                         [](const ::testing::TestParamInfo<DriverCase>& info) {
                           return info.param.name;
                         });

// A dictionary of a quarter of a million words with an index that stops a
// few thousand words short of its end, where the engine searches behind the
// last entry by halving: in order, with two words swapped behind the index,
// and with zero bytes.
TEST(LargeDictionaryTest, EngineAnswersAsThePlainLookup) {
  std::mt19937 rng(99);
  const int words = (1 << 18) + 1;
  constexpr std::int16_t kInterval = 5;
  const int index_entries = (words - 3000) / kInterval;
  const int capacity = index_entries + 50;  // room for 50 unknown words
  // The words in ascending order without a sort: the number of each word
  // in base 6 over digits that ascend under compare_words, letters in
  // either case, trailing lowest digits dropped (so prefixes come first);
  // now and then a word twice, in other capitals.
  static const char kDigits[] = "0[abz\xc1";
  std::vector<std::string> dict_words;
  for (int i = 0; static_cast<int>(dict_words.size()) < words; ++i) {
    std::string w;
    for (int n = i, k = 0; k < 7; ++k, n /= 6) {
      w.insert(w.begin(), kDigits[n % 6]);
    }
    while (w.size() > 1 && w.back() == '0') w.pop_back();
    for (char& c : w) {
      if (c >= 'a' && c <= 'z' && rng() % 3 == 0) c -= 0x20;
    }
    dict_words.push_back(w);
    if (rng() % 50 == 0) {
      for (char& c : w) {
        if (c >= 'A' && c <= 'Z') c += 0x20;
      }
      dict_words.push_back(w);
    }
  }
  dict_words.resize(static_cast<std::size_t>(words));
  ASSERT_TRUE(std::is_sorted(dict_words.begin(), dict_words.end(),
                             [](const std::string& a, const std::string& b) {
                               return compare_words(a, b) < 0;
                             }));
  for (int variant = 0; variant < 3; ++variant) {
    std::vector<std::string> list = dict_words;
    if (variant == 1)
      std::swap(list[list.size() - 10], list[list.size() - 900]);
    std::string bytes;
    for (std::size_t i = 0; i < list.size(); ++i) {
      bytes += list[i];
      if (variant == 2 && i % 1000 == 999) bytes += std::string(1, '\0') + "b";
      bytes += '\n';
    }
    DictBytes dict;
    ASSERT_TRUE(dict.assign(bytes));
    plain::Table model(capacity);
    WordTable engine(capacity);
    for (const plain::IndexLine& line : plain::sample_index(bytes, kInterval)) {
      if (model.index_count == index_entries) break;
      ASSERT_EQ(1, plain::add_index_entry(model, line.word, line.offset));
      ASSERT_EQ(1, engine.add_index_entry(line.word, line.offset));
    }
    // First the last index word, in its own and in other capitals, where
    // the read behind the index starts, and the dictionary's last word;
    // then half of the words from behind the index.
    const std::string last =
        list[static_cast<std::size_t>((index_entries - 1) * kInterval)];
    std::string last_upper = last;
    for (char& c : last_upper) {
      if (c >= 'a' && c <= 'z') c -= 0x20;
    }
    for (int q = 0; q < 400; ++q) {
      std::string w = list[q % 2 == 0 ? rng() % list.size()
                                      : list.size() - 1 - rng() % 3000];
      if (rng() % 4 == 0) w.pop_back();
      if (rng() % 4 == 0) w.push_back('a');
      if (w.empty()) w = "b";
      if (q < 2) w = q == 0 ? last : last_upper;
      if (q == 2) w = list.back();
      ASSERT_EQ(plain::check_word(model, bytes, w),
                engine.check_word(dict, FoldedWord(w)))
          << "variant " << variant << " word " << w;
    }
    std::string why;
    ASSERT_TRUE(plain::same_slots(engine, model, &why)) << variant << why;
    EXPECT_EQ(variant != 1, engine.has_tail_samples()) << variant;
  }
}

}  // namespace
