// Fuzz target for what spellcheck-list maps for its suggestions: the image
// of the suggester's words (FILE.suggest), made ahead of time from a
// dictionary and its levels, and any bytes in its place.
//
// An input is a dictionary, then, after a line `==levels==`, its levels,
// and after a line `==words==`, words: the accepted words, one a line, which
// are also typed. What must hold of every input:
//   - the image that make_image gives of the dictionary and levels, adopted
//     with the accepted words, answers every typed word as a load of the
//     text with them, through the pass and through the indexes, and after
//     a word is added to both;
//   - that image with bytes of the input written over some of its parts,
//     or cut short, is refused or answers queries and takes added words,
//     reading only its own bytes (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_io.h"
#include "suggest/suggest_words.h"
#include "suggest/suggester.h"
#include "suggest/word_source.h"

namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> suggestions(Suggester& s, std::string_view typed) {
  SuggestionList list;
  s.suggest(typed, 10, &list);
  std::vector<std::string> out;
  for (int i = 0; i < list.count(); ++i) out.emplace_back(list[i]);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t levels_at = input.find("\n==levels==\n");
  const std::string_view dict = input.substr(0, levels_at);
  std::string_view rest = levels_at == std::string_view::npos
                              ? std::string_view()
                              : input.substr(levels_at + 12);
  const std::size_t words_at = rest.find("\n==words==\n");
  const std::string_view levels = rest.substr(0, words_at);
  const std::vector<std::string_view> words =
      words_at == std::string_view::npos ? std::vector<std::string_view>()
                                         : lines_of(rest.substr(words_at + 11));
  const bool has_levels = levels_at != std::string_view::npos;

  const WordSource d = WordSource::of_bytes(dict, true);
  const WordSource l = WordSource::of_bytes(levels, true);
  SuggestWords made{Memory()};
  SuggestWordsImage image;
  if (!made.load(d, nullptr, 0, has_levels ? &l : nullptr)) return 0;
  if (!made.make_image(&image)) fuzz_fail("no image of words that loaded");

  for (const std::uint32_t index_after : {~std::uint32_t{0}, 0u}) {
    Suggester loaded;
    Suggester adopted;
    loaded.set_index_after(index_after);
    adopted.set_index_after(index_after);
    const bool load_ok =
        loaded.load(d, words.data(), words.size(), has_levels ? &l : nullptr);
    const bool adopt_ok = adopted.adopt(image, words.data(), words.size());
    if (load_ok != adopt_ok)
      fuzz_fail("the image loads where the text does not");
    if (!load_ok) continue;
    std::size_t n = 0;
    for (const std::string_view typed : words) {
      if (++n > 24) break;
      if (suggestions(loaded, typed) != suggestions(adopted, typed)) {
        fuzz_fail("the image answers apart from the text");
      }
      if (n % 5 == 0) {
        const std::string added = std::string(typed) + "s";
        if (loaded.add_word(added) != adopted.add_word(added)) {
          fuzz_fail("a word is added to one and not the other");
        }
      }
    }
  }

  // The input's bytes over the parts: each part in turn, from the input's
  // end backwards, and the records cut short.
  std::string parts[4] = {std::string(image.records), std::string(image.sounds),
                          std::string(image.unheld_levels),
                          std::string(image.cells)};
  for (int p = 0; p < 4; ++p) {
    std::string hostile_part = parts[p];
    for (std::size_t k = 0; k < hostile_part.size() && k < size; ++k) {
      hostile_part[k] = static_cast<char>(data[size - 1 - k]);
    }
    for (const bool cut : {false, true}) {
      std::string part = hostile_part;
      if (cut) part.resize(part.size() / 2);
      SuggestWordsImage hostile = image;
      const std::string_view views[4] = {
          p == 0 ? std::string_view(part) : image.records,
          p == 1 ? std::string_view(part) : image.sounds,
          p == 2 ? std::string_view(part) : image.unheld_levels,
          p == 3 ? std::string_view(part) : image.cells};
      hostile.records = views[0];
      hostile.sounds = views[1];
      hostile.unheld_levels = views[2];
      hostile.cells = views[3];
      Suggester s;
      s.set_index_after(cut ? 0 : ~std::uint32_t{0});
      if (!s.adopt(hostile, words.data(), words.size())) continue;
      std::size_t n = 0;
      for (const std::string_view typed : words) {
        if (++n > 8) break;
        suggestions(s, typed);
      }
      s.add_word("zzqx");
      suggestions(s, "zzqxe");
    }
  }
  return 0;
}
