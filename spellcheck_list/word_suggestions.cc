#include "spellcheck_list/word_suggestions.h"

#include <cstdlib>

#include "checker/checker_limits.h"
#include "checker/dict_tokens.h"
#include "spellcheck_list/file_name.h"
#include "suggest/word_source.h"

namespace {

// The tokens of `stream` for the suggester: its bytes when it holds them
// whole, else read through its window (a token cut there is given empty).
// The caller reads a mapped stream under its guard.
WordSource words_of(DictBytes& stream) {
  if (!stream.windowed()) {
    return WordSource::of_bytes(stream.held_bytes(), stream.may_hold_nul());
  }
  return WordSource::of_function(
      [](void* source, WordSource::Visit visit, void* context) {
        auto* s = static_cast<DictBytes*>(source);
        DictToken token;
        std::uint64_t pos = 0;
        while (next_token(*s, &pos, &token)) {
          visit(token.cut ? std::string_view() : token.word, context);
        }
      },
      &stream);
}

}  // namespace

WordSuggestions::WordSuggestions(DictBytes& dict, const char* dict_path,
                                 const AcceptedWords* const* accepted,
                                 int count)
    : dict_(dict),
      dict_path_(dict_path),
      suggester_(Memory{&allocate, &release, this}) {
  for (int i = 0; i < count && i < kMaxSets; ++i) accepted_[i] = accepted[i];
  set_count_ = count < kMaxSets ? count : kMaxSets;
}

WordSuggestions::~WordSuggestions() = default;

void* WordSuggestions::allocate(std::size_t bytes, void* context) {
  void* block = std::malloc(bytes);
  if (block == nullptr) static_cast<WordSuggestions*>(context)->refused_ = true;
  return block;
}

void WordSuggestions::release(void* block, void* /*context*/) {
  std::free(block);
}

std::size_t WordSuggestions::accepted_count() const {
  std::size_t n = 0;
  for (int i = 0; i < set_count_; ++i) n += accepted_[i]->size();
  return n;
}

bool WordSuggestions::load() {
  if (!loaded_) {
    // The levels beside the dictionary, when they are there: without
    // them the words have no commonness.
    char* path = name_with_suffix(dict_path_, ".levels");
    if (path == nullptr) return false;
    levels_open_ = levels_.open(path);
    std::free(path);
  }
  const std::size_t count = accepted_count();
  std::string_view* words = nullptr;
  if (count > 0) {
    words = static_cast<std::string_view*>(
        std::malloc(count * sizeof(std::string_view)));
    if (words == nullptr) return false;
    std::size_t i = 0;
    for (int s = 0; s < set_count_; ++s) {
      accepted_[s]->for_each([&](std::string_view w) {
        if (i < count) words[i++] = w;
      });
    }
  }
  refused_ = false;
  const WordSource dict_words = words_of(dict_);
  const WordSource level_words = words_of(levels_);
  suggester_.load(dict_words, words, count,
                  levels_open_ ? &level_words : nullptr);
  std::free(words);
  loaded_ = true;
  loaded_accepted_ = count;
  return !refused_;
}

void WordSuggestions::add_accepted(std::string_view word) {
  // Before the load, and once memory has run short, the load takes the
  // word (or none is suggested); a suggester that could not take it is
  // loaded again at the next suggestion.
  if (!loaded_ || memory_short_ || !suggester_.loaded()) return;
  refused_ = false;
  if (suggester_.add_word(word) && !refused_) ++loaded_accepted_;
}

int WordSuggestions::suggest(std::string_view typed, int max,
                             SuggestionList* out) {
  out->clear();
  if (memory_short_ || typed.empty() ||
      typed.size() > static_cast<std::size_t>(kMaxWord)) {
    return 0;
  }
  if ((!loaded_ || accepted_count() != loaded_accepted_) && !load()) {
    memory_short_ = true;
    return 0;
  }
  return suggester_.loaded() ? suggester_.suggest(typed, max, out) : 0;
}
