// The two build-time constants that make `spellcheck` and
// `spellcheck-small` different programs; everything else is shared.
#ifndef SPELLCHECK_CHECKER_CONFIG_H_
#define SPELLCHECK_CHECKER_CONFIG_H_

#include <cstdint>

struct CheckerConfig {
  // Number of `WordTable` slots, shared by the index and the unknown words.
  int capacity;
  // Dictionary words counted from 1 whose count leaves the remainder 1 when
  // divided by this are indexed.
  std::int16_t sample_interval;
};

inline constexpr CheckerConfig kSpellcheckConfig{10000, 5};
inline constexpr CheckerConfig kSpellcheckSmallConfig{3000, 20};

#endif  // SPELLCHECK_CHECKER_CONFIG_H_
