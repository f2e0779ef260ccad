#include "spellcheck_list/word_suggestions.h"

#include <cstdlib>
#include <type_traits>

#include "base/mapping_guard.h"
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

void WordSuggestions::map_image() {
  // The dictionary's bytes are checked where they are held; the levels,
  // read through the window, are read whole for the check and let go.
  if (dict_.windowed() || !catch_mapping_faults()) return;
  char* levels = nullptr;
  std::string_view level_bytes;
  if (levels_open_) {
    level_bytes = levels_.held_bytes();
    if (levels_.windowed()) {
      const auto size = static_cast<std::size_t>(levels_.size());
      levels = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
      // A file cut short since it was opened is not the one the image
      // names; its words are loaded from the text.
      if (levels == nullptr || levels_.read_at(0, levels, size) != size) {
        std::free(levels);
        return;
      }
      level_bytes = std::string_view(levels, size);
    }
  }
  char* path = name_with_suffix(dict_path_, ".suggest");
  if (path != nullptr) {
    image_.map(path,
               SuggestSources{dict_.held_bytes(), level_bytes, levels_open_});
  }
  std::free(path);
  std::free(levels);
}

template <typename Fn>
bool WordSuggestions::guard_image(Fn&& fn) {
  using Call = std::remove_reference_t<Fn>;
  if (!image_.mapped()) {
    fn();
    return true;
  }
  if (call_guarding_mapping(
          image_.data(), image_.size(),
          [](void* f) { (*static_cast<Call*>(f))(); }, &fn)) {
    return true;
  }
  image_.unmap();
  reload_ = true;
  return false;
}

bool WordSuggestions::load() {
  if (!loaded_) {
    // The levels beside the dictionary, when they are there: without
    // them the words have no commonness.
    char* path = name_with_suffix(dict_path_, ".levels");
    if (path == nullptr) return false;
    // Read through the window rather than mapped: a levels file cut short
    // while it is read then ends the read instead of the run.
    levels_open_ = levels_.open(path, DictBytes::Mode::kWindow).ok();
    std::free(path);
    map_image();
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
  bool adopted = false;
  if (image_.mapped() && guard_image([&] {
        adopted =
            image_.intact() && suggester_.adopt(image_.image(), words, count);
      }) &&
      !adopted && !refused_) {
    // Not an image that the words could have made.
    image_.unmap();
  }
  if (!adopted && !refused_) {
    const WordSource dict_words = words_of(dict_);
    const WordSource level_words = words_of(levels_);
    suggester_.load(dict_words, words, count,
                    levels_open_ ? &level_words : nullptr);
  }
  std::free(words);
  loaded_ = true;
  reload_ = false;
  loaded_accepted_ = count;
  return !refused_;
}

void WordSuggestions::add_accepted(std::string_view word) {
  // Before the load, and once memory has run short, the load takes the
  // word (or none is suggested); a suggester that could not take it is
  // loaded again at the next suggestion.
  if (!loaded_ || reload_ || memory_short_ || !suggester_.loaded()) return;
  // The word may be a suggestion for a word asked for before.
  cache_.clear();
  refused_ = false;
  bool added = false;
  guard_image([&] { added = suggester_.add_word(word); });
  if (added && !refused_) ++loaded_accepted_;
}

int WordSuggestions::suggest(std::string_view typed, int max,
                             SuggestionList* out) {
  out->clear();
  if (memory_short_ || typed.empty() ||
      typed.size() > static_cast<std::size_t>(kMaxWord)) {
    return 0;
  }
  for (;;) {
    if (!loaded_ || reload_ || accepted_count() != loaded_accepted_) {
      // New words to suggest from: what was kept may lack them.
      cache_.clear();
      if (!load()) {
        memory_short_ = true;
        return 0;
      }
    }
    if (cache_.find(typed, max, out)) return out->count();
    if (!suggester_.loaded()) return 0;
    int n = 0;
    // Once the image is left, the words are loaded from the text.
    if (guard_image([&] { n = suggester_.suggest(typed, max, out); })) {
      if (suggester_.index_refused()) indexes_short_ = true;
      cache_.add(typed, max, *out);
      return n;
    }
    out->clear();
  }
}
