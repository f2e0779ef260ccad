/*
 * Judges and folds case by ASCII letters alone, so digits and other bytes count as neither capital
 * nor small and are copied unchanged.
 */
#include "spellcheck_list/case_rules.h"

WordCase word_case(std::string_view word) {
  bool capital = false;
  bool small = false;
  bool capital_after_first = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c >= 'A' && c <= 'Z') {
      capital = true;
      if (i > 0) capital_after_first = true;
    } else if (c >= 'a' && c <= 'z') {
      small = true;
    }
  }
  // A word without letters ends here too: `2022` is kLower.
  if (!capital) return WordCase::kLower;
  if (!small) return WordCase::kUpper;
  const char first = word.empty() ? '\0' : word[0];
  // `3Com` fails both tests and is kMixed.
  if (first >= 'A' && first <= 'Z' && !capital_after_first) {
    return WordCase::kTitle;
  }
  return WordCase::kMixed;
}

std::string_view lowered_word(std::string_view word, char* out) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  return {out, word.size()};
}
