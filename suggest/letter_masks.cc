/*
 * Gives each byte value a mask of the places where it stands in one word, then carries a whole
 * column or row of the comparison table in 64-bit integers, so that each letter of the second word
 * costs a fixed number of operations.
 */
#include "suggest/letter_masks.h"

#include <cstring>

void make_masks(std::string_view folded, PatternMasks* p) {
  std::memset(p->masks, 0, sizeof p->masks);
  for (std::size_t j = 0; j < folded.size(); ++j) {
    p->masks[static_cast<unsigned char>(folded[j])] |= std::uint64_t{1} << j;
  }
  p->size = static_cast<int>(folded.size());
}

int unit_distance(const PatternMasks& p, std::string_view word) {
  const int m = p.size;
  if (m == 0) return static_cast<int>(word.size());
  const std::uint64_t all = (std::uint64_t{1} << m) - 1;
  const std::uint64_t last = std::uint64_t{1} << (m - 1);
  std::uint64_t vp = all;
  std::uint64_t vn = 0;
  std::uint64_t d0 = 0;
  std::uint64_t pm_before = 0;
  int score = m;
  for (unsigned char c : word) {
    const std::uint64_t pm = p.masks[c];
    const std::uint64_t tr = (((~d0) & pm) << 1) & pm_before;
    d0 = ((((pm & vp) + vp) ^ vp) | pm | vn | tr) & all;
    std::uint64_t hp = vn | ~(d0 | vp);
    std::uint64_t hn = d0 & vp;
    if (hp & last) ++score;
    if (hn & last) --score;
    // The 1 shifted in is the table's top edge, which grows by one with each letter of `word`.
    hp = ((hp << 1) | 1) & all;
    hn = (hn << 1) & all;
    vp = (hn | ~(d0 | hp)) & all;
    vn = hp & d0;
    pm_before = pm;
  }
  return score;
}

int common_length(const PatternMasks& p, std::string_view word) {
  const std::uint64_t all =
      p.size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << p.size) - 1;
  std::uint64_t v = all;
  for (unsigned char c : word) {
    const std::uint64_t u = v & p.masks[c];
    // A bit cleared here is one more letter in common, so the zeros among the low p.size bits are
    // the length.
    v = ((v + u) | (v - u)) & all;
  }
  return p.size - count_bits(v);
}
