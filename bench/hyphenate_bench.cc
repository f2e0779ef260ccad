// Micro-benchmarks of the operations on the hyphenation path. The words are
// made up here from a fixed seed, so that runs on different machines measure
// the same work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hyphenator/hyphenate_driver.h"
#include "hyphenator/split_stem.h"
#include "hyphenator/suffix_rules.h"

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

// The words prepared once, as the driver prepares each token.
struct PreparedWords {
  PreparedWords() {
    for (const std::string& w : hyphenation_words()) {
      words.push_back(std::make_unique<PreparedWord>());
      words.back()->prepare(w);
    }
  }
  std::vector<std::unique_ptr<PreparedWord>> words;
};

// Preparing the token and both stages, as the driver runs them per token.
void BM_FindHyphens(benchmark::State& state) {
  const std::vector<std::string> words = hyphenation_words();
  PreparedWord word;
  WordSpan span;
  HyphenList list;
  std::size_t i = 0;
  for (auto _ : state) {
    find_hyphens(words[i++ & 4095], word, span, list);
    benchmark::DoNotOptimize(list.blocks());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindHyphens);

// One stage alone on prepared words, the span and list set up as
// find_hyphens sets them before its first stage.
template <void (*Stage)(const PreparedWord&, WordSpan&, HyphenList&)>
void BM_Stage(benchmark::State& state) {
  const PreparedWords prepared;
  WordSpan span;
  HyphenList list;
  std::size_t i = 0;
  for (auto _ : state) {
    const PreparedWord& w = *prepared.words[i++ & 4095];
    list.reset(w.size());
    span = {0, w.last(), w.last()};
    Stage(w, span, list);
    benchmark::DoNotOptimize(span.stem_end);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Stage<strip_suffixes>)->Name("BM_StripSuffixes");
BENCHMARK(BM_Stage<split_stem>)->Name("BM_SplitStem");

// The whole program's path: hyphenate_stream from an in-memory file of the
// words, ten to a line, to /dev/null.
void BM_HyphenateStream(benchmark::State& state) {
  std::string text;
  const std::vector<std::string> words = hyphenation_words();
  for (std::size_t i = 0; i < words.size(); ++i) {
    text += words[i];
    text += i % 10 == 9 ? '\n' : ' ';
  }
  const int in = memfd_create("hyphenate-bench", 0);
  const int out = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0 ||
      write(in, text.data(), text.size()) !=
          static_cast<ssize_t>(text.size())) {
    state.SkipWithError("cannot make the input");
    return;
  }
  for (auto _ : state) {
    lseek(in, 0, SEEK_SET);
    benchmark::DoNotOptimize(hyphenate_stream(in, out, out));
  }
  close(in);
  close(out);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(words.size()));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_HyphenateStream);

}  // namespace

BENCHMARK_MAIN();
