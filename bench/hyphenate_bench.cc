// Micro-benchmarks of the operations on the hyphenation path. The words are
// made up here from a fixed seed, so that runs on different machines measure
// the same work.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "hyphenate_driver.h"
#include "pair_tables.h"
#include "suffix_rules.h"

namespace {

// 4096 words of 3 to 12 random letters, each with a real ending, so that the
// suffix rules have work to do.
std::vector<std::string> hyphenation_words() {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> length(3, 12);
  std::uniform_int_distribution<int> letter('a', 'z');
  const char* const endings[] = {"ness", "ation", "ing", "less", "ity",
                                 "ment", "able",  "ed",  "ly",   "tion"};
  std::vector<std::string> words;
  for (std::size_t i = 0; i < 4096; ++i) {
    std::string w;
    const int n = length(rng);
    for (int j = 0; j < n; ++j) w.push_back(static_cast<char>(letter(rng)));
    words.push_back(w + endings[i % 10]);
  }
  return words;
}

void BM_FindHyphens(benchmark::State& state) {
  const std::vector<std::string> words = hyphenation_words();
  WordSpan span;
  HyphenList list;
  std::size_t i = 0;
  for (auto _ : state) {
    find_hyphens(words[i++ & 4095], span, list);
    benchmark::DoNotOptimize(list.entries.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindHyphens);

// Sets up `span` and `list` for a stage run on the whole of `word`, as
// find_hyphens does before its first stage.
void start_word(const std::string& word, WordSpan& span, HyphenList& list) {
  list.reset();
  span.first = 0;
  span.last = static_cast<Position>(word.size()) - 1;
  span.stem_end = span.last;
}

void BM_StripSuffixes(benchmark::State& state) {
  const std::vector<std::string> words = hyphenation_words();
  WordSpan span;
  HyphenList list;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& w = words[i++ & 4095];
    start_word(w, span, list);
    strip_suffixes(w, span, list);
    benchmark::DoNotOptimize(span.stem_end);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StripSuffixes);

void BM_SplitStem(benchmark::State& state) {
  const std::vector<std::string> words = hyphenation_words();
  WordSpan span;
  HyphenList list;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& w = words[i++ & 4095];
    start_word(w, span, list);
    split_stem(w, span, list);
    benchmark::DoNotOptimize(span.stem_end);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitStem);

}  // namespace

BENCHMARK_MAIN();
