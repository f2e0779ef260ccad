// Micro-benchmarks of the operations on the lookup path: the engine of the
// programs, and the plain model of the tests for comparison.
// The dictionary and the words are made up here from a fixed seed, so that
// runs on different machines measure the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "checker/dict_bytes.h"
#include "checker/dictionary_files.h"
#include "checker/testing/plain_checker.h"
#include "checker/word_table.h"
#include "spellcheck/checker_config.h"

namespace {

std::vector<std::string> random_words(std::size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> length(3, 12);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::vector<std::string> words;
  for (std::size_t i = 0; i < count; ++i) {
    std::string w;
    const int n = length(rng);
    for (int j = 0; j < n; ++j) w.push_back(static_cast<char>(letter(rng)));
    words.push_back(w);
  }
  return words;
}

// A sorted dictionary of 35,000 words, its index as `spellcheck` builds it
// and a stream of lookups: half dictionary words (some capitalised), half
// words that are not in it.
struct LookupSetup {
  explicit LookupSetup(CheckerConfig config)
      : table(config.capacity), model(config.capacity) {
    std::vector<std::string> words = random_words(35000, 1);
    std::sort(words.begin(), words.end(),
              [](const std::string& a, const std::string& b) {
                return compare_words(a, b) < 0;
              });
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (const std::string& w : words) bytes.append(w).append("\n");
    dict.assign(bytes);
    for (const plain::IndexLine& line :
         plain::sample_index(bytes, config.sample_interval)) {
      table.add_index_entry(line.word, line.offset);
      plain::add_index_entry(model, line.word, line.offset);
    }
    std::mt19937 rng(2);
    const std::vector<std::string> others = random_words(2000, 3);
    for (int i = 0; i < 4096; ++i) {
      std::string w = (i % 2 == 0) ? words[rng() % words.size()]
                                   : others[rng() % others.size()];
      if (i % 8 == 0) w[0] = static_cast<char>(w[0] - 0x20);
      lookups.push_back(w);
    }
  }

  std::string bytes;
  DictBytes dict;
  WordTable table;
  plain::Table model;
  std::vector<std::string> lookups;
};

void BM_CheckWordPlainModel(benchmark::State& state) {
  LookupSetup setup(kSpellcheckConfig);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& w = setup.lookups[i++ & 4095];
    benchmark::DoNotOptimize(plain::check_word(setup.model, setup.bytes, w));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckWordPlainModel);

void BM_CheckWord(benchmark::State& state) {
  LookupSetup setup(kSpellcheckConfig);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& w = setup.lookups[i++ & 4095];
    benchmark::DoNotOptimize(setup.table.check_word(setup.dict, FoldedWord(w)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckWord);

// The first lookups of a run, before the answer cache is made: what a
// short letter pays for each word.
void BM_CheckWordFirstLookups(benchmark::State& state) {
  LookupSetup setup(kSpellcheckConfig);
  std::size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WordTable table(kSpellcheckConfig.capacity);
    for (int slot = 0; slot < setup.table.index_count(); ++slot) {
      table.add_index_entry(setup.table.word(slot),
                            setup.table.entry(slot).offset);
    }
    state.ResumeTiming();
    for (int n = 0; n < 500; ++n) {
      benchmark::DoNotOptimize(
          table.check_word(setup.dict, FoldedWord(setup.lookups[i++ & 4095])));
    }
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_CheckWordFirstLookups);

void BM_FindBlock(benchmark::State& state) {
  LookupSetup setup(kSpellcheckConfig);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        setup.table.find_block(FoldedWord(setup.lookups[i++ & 4095])));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindBlock);

void BM_FindUnknownFullRegion(benchmark::State& state) {
  LookupSetup setup(kSpellcheckConfig);
  // Fills the unknown-word region, as a long text of mostly unknown words
  // does.
  for (const std::string& w : random_words(20000, 4)) {
    const FoldedWord word(w);
    if (setup.table.find_unknown(word) == -1)
      setup.table.add_unknown_word(word);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        setup.table.find_unknown(FoldedWord(setup.lookups[i++ & 4095])));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindUnknownFullRegion);

}  // namespace

BENCHMARK_MAIN();
