// The parts of a word as spellcheck-list looks them up: a name written
// in camel case or with capitals (getElementById, HTTPServer) is read as
// the words it is made of, and a run of letters that looks random (a
// hash, a key, base64) is no word at all.
#ifndef SPELLCHECK_LIST_WORD_PARTS_H_
#define SPELLCHECK_LIST_WORD_PARTS_H_

#include <cstddef>
#include <string_view>

// Where `word` (ASCII letters) is cut into parts: before each capital
// that follows a small letter (getElement: get, Element); with
// `at_capital_runs` also before the last capital of a run of capitals
// that a small letter follows (HTTPServer: HTTP, Server). Calls
// part(offset, size) for each part, in order, and returns their count.
template <typename Part>
int for_each_part(std::string_view word, bool at_capital_runs, Part part) {
  const auto upper = [&](std::size_t i) {
    return word[i] >= 'A' && word[i] <= 'Z';
  };
  int count = 0;
  std::size_t start = 0;
  for (std::size_t i = 1; i < word.size(); ++i) {
    const bool cut = (upper(i) && !upper(i - 1)) ||
                     (at_capital_runs && upper(i - 1) && !upper(i) && i >= 2 &&
                      upper(i - 2) && i - 1 > start);
    if (!cut) continue;
    // The second rule cuts before the capital at i - 1.
    const std::size_t at = upper(i) && !upper(i - 1) ? i : i - 1;
    part(start, at - start);
    ++count;
    start = at;
  }
  part(start, word.size() - start);
  return count + 1;
}

// Whether the run of ASCII letters `word` looks random rather than like a
// word or a name. Of seven letters or more, four of them different (in any
// case), it is random when it holds only the letters of hexadecimal digits
// (from 12 letters); or when one of its parts by case (as for_each_part
// cuts them with capital runs) that is not all capitals holds seven
// consonants in a row (y counting as a vowel) or, from 16 letters, fewer
// than one vowel in five letters;
// or when, from 10 letters, it has four parts or more of fewer than three
// letters on average.
bool looks_random(std::string_view word);

#endif  // SPELLCHECK_LIST_WORD_PARTS_H_
