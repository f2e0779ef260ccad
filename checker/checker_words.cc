/*
 * Orders two words by the first pair of folded bytes that differs, and by length when one runs out
 * first.
 */
#include "checker/checker_words.h"

int compare_words(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = fold_byte(static_cast<unsigned char>(a[i]));
    const unsigned char y = fold_byte(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
