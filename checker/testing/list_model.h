// A plain model of what spellcheck-list writes for one text, for the tests
// and the fuzzer that compare the program's list with it. Not part of the
// programs.
#ifndef CHECKER_TESTING_LIST_MODEL_H_
#define CHECKER_TESTING_LIST_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "checker_limits.h"

inline bool list_model_is_word_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

inline std::string list_model_folded(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

// The list for `text` under `name`, when is_unknown(word) tells whether a
// run of 1 to kMaxWord letters and digits is unknown: every maximal run of
// letters and digits, with its line (a line ends after each line feed) and
// the 1-based byte column of its first byte, that is longer than kMaxWord
// bytes or unknown; with `words` the words alone; with `unique` each distinct
// one (A-Z folded) once. Sets *found to whether any word is unknown.
template <typename IsUnknown>
std::string model_list(std::string_view text, std::string_view name, bool words,
                       bool unique, IsUnknown is_unknown, bool* found) {
  std::string out;
  std::set<std::string> seen;
  std::uint64_t line = 1;
  std::size_t line_start = 0;
  *found = false;
  for (std::size_t i = 0; i < text.size();) {
    if (!list_model_is_word_byte(text[i])) {
      if (text[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && list_model_is_word_byte(text[end])) ++end;
    const std::size_t start = i;
    const std::string_view word = text.substr(start, end - start);
    i = end;
    if (word.size() <= static_cast<std::size_t>(kMaxWord) &&
        !is_unknown(word)) {
      continue;
    }
    *found = true;
    if (unique && !seen.insert(list_model_folded(word)).second) continue;
    if (!words) {
      out += std::string(name) + ":" + std::to_string(line) + ":" +
             std::to_string(start - line_start + 1) + ": ";
    }
    out += std::string(word) + "\n";
  }
  return out;
}

#endif  // CHECKER_TESTING_LIST_MODEL_H_
