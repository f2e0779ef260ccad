// The weighted edit cost of a typo, at the learned costs of
// suggest_costs.inc, and the unweighted edit distance.
#ifndef SUGGEST_EDIT_COST_H_
#define SUGGEST_EDIT_COST_H_

#include <cstdint>
#include <string_view>

#include "checker/checker_limits.h"

// The weighted cost of typing `typed` for the intended word `word` (both
// folded, each at most kMaxWord bytes): the cheapest sequence of
// insertions, deletions, substitutions and swaps of adjacent letters, each
// at its learned cost (in hundredths of -ln of its probability), where
// `band` (or less than 0 for none) is the most letters by which the two
// may be out of step. Returns `bound` when the cost is `bound` or more.
int edit_cost(std::string_view word, std::string_view typed, int bound,
              int band);

// The number of those edits, each of cost 1 (each letter edited once).
int edit_distance(std::string_view word, std::string_view typed);

// The typed word as edit_cost reads it, made once a query.
struct TypedLetters {
  int size;
  unsigned char bytes[kMaxWord];
  std::uint8_t codes[kMaxWord];  // cost_index of each byte
  // The cost of each letter typed in excess when it doubles the letter
  // typed before it (or the intended letters beside it).
  std::uint16_t doubled_cost[kMaxWord];
  bool doubles_typed[kMaxWord];  // the same as the letter typed before
};

void prepare_typed(std::string_view typed, TypedLetters* t);

// edit_cost of `word` and the typed word of `typed`.
int weighted_cost(std::string_view word, const TypedLetters& typed, int bound,
                  int band);

#endif  // SUGGEST_EDIT_COST_H_
