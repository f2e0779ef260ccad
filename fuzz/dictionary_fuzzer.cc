// Fuzz target for the checker's two files, `dict` and `dictdx`: any bytes
// in either. The input is the contents of `dict`, optionally followed by
// the separator line below and the contents of `dictdx`; without the
// separator there is no `dictdx`, and the first run builds it.
//
// Each input makes two runs in a scratch directory, through the real
// load_index: one with a table of 12 slots and every third word sampled,
// then one with the spellcheck table, which loads the index file that the
// first run left (built or given). Each run looks up the words it finds in
// `dict` and a few fixed ones, every one twice. Checked on the way:
// - the engine gives the same answers as the plain model of the design and
//   leaves the same table, slot for slot, also after it has made the set of
//   the dictionary's words halfway through; so does the engine with `dict`
//   read through a small window, and the engine whose word copies fail now and
//   then and which has no memory for its speed structures (against a model
//   whose copies fail at the same calls);
// - a run answers a repeated word as it did the first time;
// - a built index file has exactly one line "word offset" for every
//   sampled word, and the build message once for every one the table
//   refused; a given one is left as it was when it matches `dict`, and
//   built anew otherwise;
// - when `dict` is sorted in the checker's order and the index was built
//   from it, both runs answer exactly whether the word is in `dict` (the
//   second run only when the index file reads back as it was written).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker_limits.h"
#include "checker/dict_bytes.h"
#include "checker/dictionary_files.h"
#include "checker/testing/plain_checker.h"
#include "checker/word_table.h"
#include "fuzz/fuzz_io.h"
#include "spellcheck/checker_state.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

constexpr std::string_view kSeparator = "\n==dictdx==\n";
constexpr CheckerConfig kSmallConfig{12, 3};
constexpr CheckerConfig kLargeConfig{10000, 5};

bool is_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

unsigned char fold(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

// The checker's word order, written out plainly.
int order(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

struct DictWord {
  std::string word;      // up to a zero byte, as stored and compared
  std::uint64_t offset;  // in front of the white space before the token
};

std::vector<DictWord> dict_words(std::string_view dict) {
  std::vector<DictWord> words;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t offset = pos;
    while (pos < dict.size() && is_space(dict[pos])) ++pos;
    if (pos == dict.size()) return words;
    const std::size_t start = pos;
    while (pos < dict.size() && !is_space(dict[pos])) ++pos;
    std::string word(dict.substr(start, pos - start));
    word.resize(word.find('\0') == std::string::npos ? word.size()
                                                     : word.find('\0'));
    words.push_back({word, offset});
  }
}

// The words to look up: 1 to 29 letters and digits each.
std::vector<std::string> lookups(const std::vector<DictWord>& words) {
  std::vector<std::string> result = {"a", "zzzz", "0", "Z9", "and"};
  for (const DictWord& w : words) {
    for (std::size_t i = 0; i < w.word.size() && result.size() < 40;) {
      std::size_t end = i;
      while (end < w.word.size() && is_alnum(w.word[end])) ++end;
      if (end > i && end - i <= static_cast<std::size_t>(kMaxWord)) {
        std::string word = w.word.substr(i, end - i);
        result.push_back(word);
        // The same word in other capitals is the same word.
        for (char& c : word) {
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        result.push_back(word);
      }
      i = end > i ? end : i + 1;
    }
  }
  return result;
}

// Word copies that fail at every `kEvery`-th call, counted for each of the
// two tables alike.
constexpr int kEvery = 5;
template <int kWhich>
void* flaky_allocate(std::size_t n, void*) {
  static int calls = 0;
  if (++calls % kEvery == 0) return nullptr;
  return std::malloc(n);
}
template <int kWhich>
void reset_flaky() {
  // Starts both counters from the same call.
  while (flaky_allocate<kWhich>(1, nullptr) != nullptr) {
  }
}
void* no_speed_memory(std::size_t, void*) { return nullptr; }

// Compares one engine's answers and table with the plain model's.
class Pair {
 public:
  Pair(Checker& engine, plain::Table& model, std::string_view dict,
       const char* what)
      : engine_(engine), model_(model), dict_(dict), what_(what) {}

  int check(const std::string& word) {
    const int a =
        engine_.table.check_word(engine_.dict_stream, FoldedWord(word));
    const int b = plain::check_word(model_, dict_, word);
    if (a != b) {
      std::fprintf(stderr, "%s: word \"%s\": engine %d, model %d\n", what_,
                   word.c_str(), a, b);
      fuzz_fail("the engine answered otherwise than the plain model");
    }
    if (a != 1 && a != -1) fuzz_fail("an answer other than 1 or -1");
    return a;
  }
  void same_tables() const {
    std::string why;
    if (!plain::same_slots(engine_.table, model_, &why)) {
      std::fprintf(stderr, "%s: %s\n", what_, why.c_str());
      fuzz_fail("the engine left another table than the plain model");
    }
  }

 private:
  Checker& engine_;
  plain::Table& model_;
  std::string_view dict_;
  const char* what_;
};

// Looks every word up twice, through the engine of a run whose table
// load_index fills, and through the plain model on a table of its own with
// the same index entries; the same through the engine reading `dict` in its
// window, and through an engine short of memory. All must give the same
// answers and leave the same slots. Returns the first answers, and the
// report of the load.
std::vector<int> answers(const CheckerConfig& config,
                         const std::vector<std::string>& words,
                         IndexReport* report) {
  Checker engine(config);
  {
    InDirectory in(scratch_directory());
    if (!load_index(engine.index_parts(), IndexOptions(), report).ok()) {
      fuzz_fail("load_index could not open dict or make an index");
    }
  }
  // The mapped engine makes the set of the dictionary's words (when
  // `dict` ascends) halfway through its first round of lookups.
  engine.table.set_words_after(words.size() / 2 + 1);
  std::string dict(engine.dict_stream.size(), '\0');
  if (engine.dict_stream.read_at(0, dict.data(), dict.size()) != dict.size()) {
    fuzz_fail("reading dict back");
  }
  // The same index entries in the model and the other engines.
  plain::Table model(config.capacity);
  plain::Table window_model(config.capacity);
  Checker windowed(config);
  {
    InDirectory in(scratch_directory());
    // A small window, so that the short inputs meet its edges.
    if (!windowed.dict_stream
             .open("dict", DictBytes::Mode::kWindow,
                   DictBytes::kMinWindowBytes + words.size() % 97)
             .ok()) {
      fuzz_fail("opening dict through the window");
    }
  }
  reset_flaky<0>();
  reset_flaky<1>();
  plain::Table short_model(config.capacity, Memory{&flaky_allocate<0>});
  TableMemory short_memory;
  short_memory.words = Memory{&flaky_allocate<1>};
  short_memory.chunk_bytes = 0;
  short_memory.speed = Memory{&no_speed_memory};
  Checker short_engine(config, stdout, short_memory);
  if (!short_engine.dict_stream.assign(dict)) fuzz_fail("copying dict");
  for (int slot = 0; slot < engine.table.index_count(); ++slot) {
    const std::string_view word = engine.table.word(slot);
    const std::uint64_t offset = engine.table.entry(slot).offset;
    if (plain::add_index_entry(model, word, offset) != 1 ||
        plain::add_index_entry(window_model, word, offset) != 1 ||
        windowed.table.add_index_entry(word, offset) != 1) {
      fuzz_fail("copying the index");
    }
    if (plain::add_index_entry(short_model, word, offset) !=
        short_engine.table.add_index_entry(word, offset)) {
      fuzz_fail("an index entry refused otherwise");
    }
  }
  Pair pairs[] = {{engine, model, dict, "mapped"},
                  {windowed, window_model, dict, "window"},
                  {short_engine, short_model, dict, "short of memory"}};
  std::vector<int> result;
  for (std::size_t p = 0; p < 3; ++p) {
    for (int round = 0; round < 2; ++round) {
      for (std::size_t i = 0; i < words.size(); ++i) {
        const int a = pairs[p].check(words[i]);
        if (p == 0 && round == 0) {
          result.push_back(a);
        } else if (p < 2 && a != result[i]) {
          // (The engine short of memory may hold another index.)
          fuzz_fail("a repeated or windowed lookup answered otherwise");
        }
      }
    }
    pairs[p].same_tables();
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find(kSeparator);
  const bool given = cut != std::string_view::npos;
  const std::string_view dict = input.substr(0, cut);
  const std::string_view dictdx =
      given ? input.substr(cut + kSeparator.size()) : std::string_view();

  const std::string& dir = scratch_directory();
  write_file(dir + "/dict", dict);
  if (given) {
    write_file(dir + "/dictdx", dictdx);
  } else {
    unlink((dir + "/dictdx").c_str());
  }

  const std::vector<DictWord> words = dict_words(dict);
  const std::vector<std::string> queries = lookups(words);
  bool sorted = true;
  for (std::size_t i = 1; i < words.size(); ++i) {
    sorted &= order(words[i - 1].word, words[i].word) <= 0;
  }

  IndexReport report;
  const std::vector<int> small_answers =
      answers(kSmallConfig, queries, &report);
  const std::string index = read_file(dir + "/dictdx");
  // A given index that does not match `dict` is built anew as if none had
  // been given; the lines checked are those the table took, and the one it
  // refused.
  if (given && report.mismatch !=
                   !plain::index_matches(
                       dict, dictdx,
                       static_cast<std::size_t>(kSmallConfig.capacity) + 1)) {
    fuzz_fail("the index check and the plain model disagree");
  }
  if (given && !report.mismatch) {
    if (index != dictdx) fuzz_fail("a given index file was changed");
    if (report.built || report.build_refused != 0) {
      fuzz_fail("a report of a load");
    }
  } else {
    const std::vector<plain::IndexLine> lines =
        plain::sample_index(dict, kSmallConfig.sample_interval);
    const std::int64_t refused =
        static_cast<std::int64_t>(lines.size()) > kSmallConfig.capacity
            ? static_cast<std::int64_t>(lines.size()) - kSmallConfig.capacity
            : 0;
    if (index != plain::index_file(lines)) fuzz_fail("the built index file");
    if (!report.built || !report.index_write.ok() || report.load_refused ||
        report.build_refused != refused ||
        (report.unsorted.line != 0) == sorted) {
      fuzz_fail("the report of a build");
    }
  }
  // The second run loads the index file that the first one left.
  const std::vector<int> large_answers =
      answers(kLargeConfig, queries, &report);
  // A built index matches `dict` unless a sampled token begins with a
  // zero byte (an index line cannot hold an empty word).
  if (report.mismatch) {
    bool empty_sampled = false;
    for (std::size_t i = 0; i < words.size(); i += 3) {
      empty_sampled |= words[i].word.empty();
    }
    if (!given && !empty_sampled) fuzz_fail("a built index did not match");
  } else if (read_file(dir + "/dictdx") != index) {
    fuzz_fail("an index was changed");
  }

  // A token that begins with a zero byte is an empty word; its index line
  // holds no word, so the next run reads that line otherwise. Only an index
  // without such a line reads back as it was written.
  bool reads_back = true;
  for (std::size_t i = 0; i < words.size(); i += 3) {
    reads_back &= !words[i].word.empty();
  }
  if (!given && sorted) {
    for (std::size_t i = 0; i < queries.size(); ++i) {
      bool in_dict = false;
      for (const DictWord& w : words) in_dict |= order(w.word, queries[i]) == 0;
      const int expected = in_dict ? 1 : -1;
      if (small_answers[i] != expected ||
          (reads_back && large_answers[i] != expected)) {
        std::fprintf(stderr, "word \"%s\": expected %d, answers %d and %d\n",
                     queries[i].c_str(), expected, small_answers[i],
                     large_answers[i]);
        fuzz_fail("a lookup in a sorted dictionary");
      }
    }
  }
  return 0;
}
