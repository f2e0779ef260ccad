/*
 * Computes how costly it is to take a typed string for a given word. prepare_typed works out once
 * what depends on the typed letters alone, and weighted_cost fills a table of word letters by
 * typed letters from it, keeping three rows. edit_cost joins the two for a single pair;
 * edit_distance is separate and leaves the counting to the bit masks of unit_distance.
 */
#include "suggest/edit_cost.h"

#include <algorithm>

#include "suggest/letter_masks.h"

namespace {

#include "checker/checker_limits.h"
#include "suggest/suggest_costs.inc"

// The letter's index in the cost tables; 26 for any other byte.
constexpr int kOther = 26;
inline int cost_index(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? c - 'a' : kOther;
}

}  // namespace

// Typed text longer than kMaxWord is cut without notice, so edit_cost checks the length
// beforehand.
void prepare_typed(std::string_view typed, TypedLetters* t) {
  t->size = static_cast<int>(std::min(typed.size(), std::size_t{kMaxWord}));
  for (int j = 0; j < t->size; ++j) {
    const auto c =
        static_cast<unsigned char>(typed[static_cast<std::size_t>(j)]);
    t->bytes[j] = c;
    t->codes[j] = static_cast<std::uint8_t>(cost_index(c));
    t->doubled_cost[j] = kInsertCost[t->codes[j]][t->codes[j]];
    // Compares bytes and not codes, because two different bytes outside a to z share the code
    // kOther without being a doubled letter.
    t->doubles_typed[j] = j > 0 && t->bytes[j - 1] == c;
  }
}

// Returns the cost, or `bound` when it is that much or more. A negative `band` means no band. To
// try many words against one typed string, prepare it once and call this for each.
int weighted_cost(std::string_view word, const TypedLetters& typed, int bound,
                  int band) {
  // Far above the costs, yet low enough that adding one to it does not overflow an int.
  constexpr int kInf = 1 << 28;
  const int n = static_cast<int>(word.size());
  const int m = typed.size;
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  const unsigned char* t = typed.bytes;
  int rows[3][kMaxWord + 2];
  int* before = rows[0];  // row i - 2
  int* prev = rows[1];    // row i - 1
  int* cur = rows[2];
  const int reach = band >= 0 ? band : kMaxWord;
  // The last cell lies outside the band.
  if (m - n > reach || n - m > reach) return bound;
  // Row 0: the typed letters all in excess.
  prev[0] = 0;
  for (int j = 1; j <= m; ++j) {
    if (j > reach) {
      prev[j] = kInf;
      continue;
    }
    const bool doubled =
        typed.doubles_typed[j - 1] || (n > 0 && w[0] == t[j - 1]);
    prev[j] = prev[j - 1] + (doubled ? typed.doubled_cost[j - 1]
                                     : kInsertCost[kOther][typed.codes[j - 1]]);
  }
  // No row lies before row 0, so a swap can never start from there.
  for (int j = 0; j <= m; ++j) before[j] = kInf;
  int prev_min = 0;  // of row 0
  for (int i = 1; i <= n; ++i) {
    const unsigned char c = w[i - 1];
    // At the word's end -1 equals no byte, so the last letter has no next one to double.
    const int next = i < n ? w[i] : -1;
    const int ci = cost_index(c);
    const int bi = i >= 2 ? cost_index(w[i - 2]) : kOther;
    // Leaving out one of a doubled pair has its own cost: for "letter" typed "leter", either t
    // takes kDeleteCost[t][t] instead of the cost after the letter before it.
    const bool doubled_here = (i >= 2 && w[i - 2] == c) || next == c;
    const int delete_cost =
        doubled_here ? kDeleteCost[ci][ci] : kDeleteCost[bi][ci];
    const std::uint16_t* substitute = kSubstituteCost[ci];
    const std::uint16_t* insert = kInsertCost[ci];
    const int swap = kSwapCost[bi][ci];
    const unsigned char c_before = i >= 2 ? w[i - 2] : 0;
    // With a reach of 2, row 5 fills cells 3 to 7, or to m if that is less.
    const int lo = std::max(0, i - reach);
    const int hi = std::min(m, i + reach);
    // Only the cells beside the band are read outside it.
    if (lo > 0) cur[lo - 1] = kInf;
    int row_min = kInf;
    int j = lo;
    if (j == 0) {
      cur[0] = prev[0] + delete_cost;
      row_min = cur[0];
      j = 1;
    }
    for (; j <= hi; ++j) {
      const unsigned char u = t[j - 1];
      const int ui = typed.codes[j - 1];
      // Three ways lead to a cell: the word's letter was left out (from above), it was matched or
      // replaced (diagonal), or the typed letter is in excess (from the left).
      int best = prev[j] + delete_cost;
      best = std::min(best, prev[j - 1] + (u == c ? 0 : substitute[ui]));
      const bool doubled = u == c || u == next || typed.doubles_typed[j - 1];
      best = std::min(best, cur[j - 1] + (doubled ? typed.doubled_cost[j - 1]
                                                  : insert[ui]));
      // For "the" typed "teh" this holds at i = 3, j = 3, and the swap is added to the cost of "t"
      // against "t" two rows up. Equal letters are excluded, as swapping them changes nothing.
      if (j >= 2 && u == c_before && c == t[j - 2] && c != c_before) {
        best = std::min(best, before[j - 2] + swap);
      }
      cur[j] = best;
      row_min = std::min(row_min, best);
    }
    if (hi < m) cur[hi + 1] = kInf;
    // A swap reaches two rows on: the cost is `bound` or more once two rows
    // are.
    if (row_min >= bound && prev_min >= bound) return bound;
    prev_min = row_min;
    // The oldest row becomes the next one to fill, so the last row filled is in prev when the loop
    // ends, or row 0 for an empty word.
    int* spare = before;
    before = prev;
    prev = cur;
    cur = spare;
  }
  return prev[m] >= kInf ? bound : std::min(prev[m], bound);
}

int edit_cost(std::string_view word, std::string_view typed, int bound,
              int band) {
  if (word.size() > static_cast<std::size_t>(kMaxWord) ||
      typed.size() > static_cast<std::size_t>(kMaxWord)) {
    return bound;
  }
  TypedLetters t;
  prepare_typed(typed, &t);
  return weighted_cost(word, t, bound, band);
}

// Returns -1, not a distance, when `typed` is over 63 bytes; callers have to test for it before
// comparing.
int edit_distance(std::string_view word, std::string_view typed) {
  if (typed.size() > 63) return -1;
  PatternMasks p;
  make_masks(typed, &p);
  return unit_distance(p, word);
}
