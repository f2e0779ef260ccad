#include "spellcheck_list/word_parts.h"

#include <bit>

namespace {

bool is_vowel(char c) {
  switch (c | 0x20) {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'y':
      return true;
    default:
      return false;
  }
}

bool is_hex_letter(char c) {
  const char l = static_cast<char>(c | 0x20);
  return l >= 'a' && l <= 'f';
}

}  // namespace

bool looks_random(std::string_view word) {
  const std::size_t n = word.size();
  if (n < 7) return false;
  // A run of one, two or three letters over and over (zzzzzzz, hmmmmm) is
  // no random run.
  unsigned seen = 0;
  for (const char c : word) seen |= 1u << ((c | 0x20) - 'a');
  if (std::popcount(seen) < 4) return false;
  std::size_t consonants = 0;
  std::size_t vowels = 0;
  bool all_hex = true;
  for (const char c : word) {
    const bool vowel = is_vowel(c);
    consonants = vowel ? 0 : consonants + 1;
    if (consonants >= 7) return true;
    vowels += vowel ? 1 : 0;
    all_hex = all_hex && is_hex_letter(c);
  }
  if (n >= 12 && all_hex) return true;
  if (n >= 16 && vowels * 5 < n) return true;
  if (n < 10) return false;
  const int parts = for_each_part(word, true, [](std::size_t, std::size_t) {});
  return parts >= 4 && n < 3 * static_cast<std::size_t>(parts);
}
