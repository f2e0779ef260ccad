#include "spellcheck_list/word_parts.h"

#include <array>

namespace {

// The vowels, y among them, in either case.
constexpr std::array<bool, 256> kVowels = [] {
  std::array<bool, 256> table{};
  for (const char c : {'a', 'e', 'i', 'o', 'u', 'y'}) {
    table[static_cast<unsigned char>(c)] = true;
    table[static_cast<unsigned char>(c - 'a' + 'A')] = true;
  }
  return table;
}();

bool is_vowel(char c) { return kVowels[static_cast<unsigned char>(c)]; }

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

// Whether `word` holds four different letters or more, in any case.
bool varied(std::string_view word) {
  unsigned seen = 0;
  int count = 0;
  for (const char c : word) {
    const unsigned bit = 1u << ((c | 0x20) - 'a');
    if ((seen & bit) == 0 && ++count == 4) return true;
    seen |= bit;
  }
  return false;
}

}  // namespace

bool looks_random(std::string_view word) {
  const std::size_t n = word.size();
  if (n < 7) return false;
  // One pass for the most words, of small letters after a first letter
  // of any case: one part, the word itself.
  bool all_hex = true;
  bool capital_inside = false;
  bool small = false;
  std::size_t consonants = 0;
  std::size_t longest = 0;
  std::size_t vowels = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = word[i];
    const bool vowel = is_vowel(c);
    consonants = vowel ? 0 : consonants + 1;
    longest = consonants > longest ? consonants : longest;
    vowels += vowel ? 1 : 0;
    all_hex = all_hex && is_hex_letter(c);
    const bool capital = c >= 'A' && c <= 'Z';
    capital_inside = capital_inside || (i > 0 && capital);
    small = small || !capital;
  }
  bool random = n >= 12 && all_hex;
  if (!random && !capital_inside) {
    random = small && (longest >= 7 || (n >= 16 && vowels * 5 < n));
  } else if (!random) {
    const int parts =
        for_each_part(word, true, [&](std::size_t offset, std::size_t size) {
          random = random ||
                   random_part(std::string_view(word.data() + offset, size));
        });
    random = random ||
             (n >= 10 && parts >= 4 && n < 3 * static_cast<std::size_t>(parts));
  }
  // A run of one, two or three letters over and over (zzzzzzz, hmmmmm) is
  // no random run.
  return random && varied(word);
}
