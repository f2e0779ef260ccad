// The rules by which the suggester gathers and ranks its words.
#ifndef SUGGEST_SUGGEST_RULES_H_
#define SUGGEST_SUGGEST_RULES_H_

// How Suggester::suggest gathers and ranks its words. Costs are in the
// units of edit_cost. For the typed word, folded:
//  1. The near words: those at most kMaxShift letters longer or shorter
//     whose first kPrefix folded letters and the typed word's first kPrefix
//     have a common subsequence at most two letters shorter than each
//     ("share a deletion key"), within kMaxEdits edits (edit_distance),
//     each at its edit_cost in a band of kMaxShift, if below kMaxCost.
//  2. The words with the typed word's sound string, at their edit_cost
//     without a band, if below kMaxSoundCost.
//  1a. The typed word cut in two words of the dictionary written in lower
//     case (or `I`), the second of two letters or more, the first one
//     letter only when `a` or `I` (`atleast`: `at least`), at
//     kRunTogetherCost, the cost of the blank left out.
//  3. If fewer than kEnoughWords words have a score, or none a score
//     below kCostly: the words of 1 one edit further, as in 1.
//  4. If then no word has a score below kCostly: the words of 1 from
//     kMaxEdits + 2 to kMaxFarEdits edits, and the words at most
//     kMaxFarShift letters longer or shorter and within kMaxFarEdits edits
//     whose sound string and the typed word's have a common subsequence at
//     most two symbols shorter than the typed word's and one shorter than
//     theirs, each at its edit_cost without a band, if below kMaxFarCost.
// A word's score is its lowest cost by these, plus kLevelStepCost for each
// SCOWL size over kMostCommonLevel when the dictionary has levels
// (kUnknownLevel for a word they do not name), plus kCapitalsCost when the
// word has capitals and the typed word none, less kSoundAlikeBonus when it
// has the typed word's sound string (a pair of words: the commonness of
// each). The words come by
// score, then in the order of the dictionary (the accepted words after
// it). Nothing of this depends on how many words are asked for, so the
// first N of M suggestions are the N.
struct SuggestRules {
  static constexpr int kPrefix = 7;
  static constexpr int kMaxShift = 3;
  static constexpr int kMaxEdits = 2;
  // About two unlikely edits.
  static constexpr int kMaxCost = 1800;
  static constexpr int kMaxSoundCost = 3000;
  static constexpr int kCostly = 1200;
  static constexpr int kEnoughWords = 10;
  // A blank left out: a little under the 631 at which the edit tables
  // cost a byte that is not a letter left out (suggest_costs.inc), chosen
  // by bench/accuracy.sh and bench/suggest_quality.sh (words run together
  // against real typos that happen to cut into two words).
  static constexpr int kRunTogetherCost = 580;
  static constexpr int kMaxFarShift = 5;
  static constexpr int kMaxFarEdits = 6;
  static constexpr int kMaxFarCost = 4000;
  // A word typed in lower case is a word of lower case mistyped more
  // often than a name or an abbreviation, which the case rules do not
  // accept in lower case: about one likely edit.
  static constexpr int kCapitalsCost = 500;
  static constexpr int kSoundAlikeBonus = 150;
  // About -ln of the ratio of the ranks of words of successive sizes, as
  // word frequencies fall with rank: a word of size 60 costs 400 more than
  // one of size 10.
  static constexpr int kLevelStepCost = 8;
  static constexpr int kMostCommonLevel = 10;
  static constexpr int kUnknownLevel = 60;
};

#endif  // SUGGEST_SUGGEST_RULES_H_
