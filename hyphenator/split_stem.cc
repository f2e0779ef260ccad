#include "hyphenator/split_stem.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "hyphenator/pair_tables.h"

namespace {

// The best cut of a vowel pair is recorded only when it scores more.
constexpr int kCutThreshold = 160;

// The table of a cut's left factor follows from the place of the letter k
// before it, counted from the word's first letter: 0, 1, then 2 from there
// on, which the tables' values are.
constexpr Position kLaterLetter =
    static_cast<Position>(PairTable::kBeforeSplitPairs);
static_assert(static_cast<int>(PairTable::kWordStartRow) == 0 &&
              static_cast<int>(PairTable::kSecondLetterPairs) == 1 &&
              kLaterLetter == 2);

}  // namespace

void split_stem(const PreparedWord& word, WordSpan& span, HyphenList& list) {
  const char* w = word.letters();
  // The pairs of successive vowels (p, q) from the stem end leftwards: the
  // walk gives previous_vowel of the vowel it gave last.
  VowelWalk vowels(word, span.stem_end + 1);
  const Position q = vowels.previous_vowel();
  if (q == kNoVowel) return;
  span.stem_end = q;
  if (vowels.previous_vowel() == kNoVowel) return;
  // The pairs end at the word's first vowel, which the stem end comes to.
  const std::uint64_t* vowel_blocks = word.vowels();
  std::size_t block = 0;
  while (vowel_blocks[block] == 0) ++block;
  const Position first_vowel = static_cast<Position>(block) * kBlockBits +
                               std::countr_zero(vowel_blocks[block]);
  span.stem_end = first_vowel;
  // k is the letter just before a candidate cut; the candidates of the pair
  // (p, q) are k = p to min(q, last - 1) - 1, taken here from the right.
  // The bound k < last - 1 leaves two letters after every cut, so every
  // factor reads letters of the word; at k = 0 the byte before k is the
  // pad's zero byte, which word_start_row reads like a letter. The pairs
  // lie side by side, so one walk leftwards from the last pair to the
  // first vowel serves them all: a pair's candidates end at its left
  // vowel p, the only vowel among them, where its best cut is decided.
  // Each pair's entry is read once: the entry of (k - 1, k) gives the left
  // factor of the cut after k and the across factor of the cut after
  // k - 1. The walk takes no branch that depends on the letters.
  Position k = std::min(q, span.last - 1) - 1;
  const PairScores* after = &pair_entry(w[k + 1], w[k + 2]);
  const PairScores* across = &pair_entry(w[k], w[k + 1]);
  int best = 0;
  Position chosen = 0;
  // Scores the cut after k, with the left factor read from `left_table`.
  const auto consider = [&](PairTable left_table) {
    const PairScores* before = &pair_entry(w[k - 1], w[k]);
    const int score = pair_score(*before, left_table) *
                      pair_score(*across, PairTable::kAcrossSplitPairs) *
                      pair_score(*after, PairTable::kAfterSplitPairs);
    // Of equal scores the leftmost is chosen: the walk goes leftwards.
    const bool better = score >= best;
    best = better ? score : best;
    chosen = better ? k + 1 : chosen;
    after = across;
    across = before;
    // At the pair's left vowel: its best cut is recorded when it scores
    // more than the threshold, and the next pair starts.
    const bool pair_ends =
        ((vowel_blocks[static_cast<std::size_t>(k) >> kBlockShift] >>
          (k % kBlockBits)) &
         1) != 0;
    list.append_if(pair_ends && best > kCutThreshold, chosen);
    best = pair_ends ? 0 : best;
  };
  // The cuts after the word's third letter on are taken first, with the
  // left factor's table fixed.
  const Position later_from =
      std::max<Position>(first_vowel, span.first + kLaterLetter);
  for (; k >= later_from; --k) consider(PairTable::kBeforeSplitPairs);
  for (; k >= first_vowel; --k) {
    consider(static_cast<PairTable>(
        std::min<Position>(k - span.first, kLaterLetter)));
  }
}
