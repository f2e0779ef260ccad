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

// Whether the part `part` of a word looks random on its own. A part in
// capitals alone is a run of abbreviations (HTMLHTTPXML), not random.
bool random_part(std::string_view part) {
  std::size_t consonants = 0;
  std::size_t vowels = 0;
  bool small = false;
  bool long_run = false;
  for (const char c : part) {
    const bool vowel = is_vowel(c);
    consonants = vowel ? 0 : consonants + 1;
    long_run = long_run || consonants >= 7;
    vowels += vowel ? 1 : 0;
    small = small || (c >= 'a' && c <= 'z');
  }
  return small && (long_run || (part.size() >= 16 && vowels * 5 < part.size()));
}

}  // namespace

bool looks_random(std::string_view word) {
  const std::size_t n = word.size();
  if (n < 7) return false;
  // A run of one, two or three letters over and over (zzzzzzz, hmmmmm) is
  // no random run.
  unsigned seen = 0;
  bool all_hex = true;
  for (const char c : word) {
    seen |= 1u << ((c | 0x20) - 'a');
    all_hex = all_hex && is_hex_letter(c);
  }
  if (std::popcount(seen) < 4) return false;
  if (n >= 12 && all_hex) return true;
  bool random = false;
  const int parts =
      for_each_part(word, true, [&](std::size_t offset, std::size_t size) {
        random =
            random || random_part(std::string_view(word.data() + offset, size));
      });
  return random ||
         (n >= 10 && parts >= 4 && n < 3 * static_cast<std::size_t>(parts));
}
