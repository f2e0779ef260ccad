/*
 * Ranks spelling suggestions for a typed word by scanning a whole word list and filling edit
 * tables in full. The constructor fixes the list and a parallel array of sizes; a word's position
 * is its identity from then on. A query folds the typed word, works out per-word filters and score
 * adjustments, then admits candidates in up to three passes, each looser one run only when the
 * earlier ones gave too little. Words cut in two compete with single words in one sorted ranking,
 * and the typed capitals are put back last.
 */
#include "suggest/testing/plain_suggester.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "suggest/suggester.h"

namespace {

#include "suggest/suggest_costs.inc"

// A quarter of the int range leaves room to add a cost to an unreachable cell without overflow.
constexpr int kInf = std::numeric_limits<int>::max() / 4;
using R = SuggestRules;

// Index into the cost tables: 0 to 25 for a to z, 26 for any other byte. Capitals also fall on 26,
// so callers pass folded text. The edit table uses 26 for the start of a word too.
int code(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' : 26; }

std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> out;
  std::size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() &&
           is_space_byte(static_cast<unsigned char>(text[k])))
      ++k;
    const std::size_t start = k;
    while (k < text.size() &&
           !is_space_byte(static_cast<unsigned char>(text[k])))
      ++k;
    if (k > start) {
      std::string t(text.substr(start, k - start));
      // Cut at the first NUL, so "cat\0x" gives "cat". A token that begins with a NUL is kept as
      // an empty string, which callers must expect.
      out.push_back(t.substr(0, t.find('\0')));
    }
  }
  return out;
}

bool suggestable(const std::string& w) {
  if (w.empty() || w.size() > static_cast<std::size_t>(kMaxWord)) return false;
  for (unsigned char c : w) {
    if (!is_word_byte(c)) return false;
  }
  return true;
}

std::string fold(std::string_view w) {
  std::string out(w);
  for (char& c : out)
    c = static_cast<char>(fold_byte(static_cast<unsigned char>(c)));
  return out;
}

// The result is built from the returned length, not from a terminator. Both the listed words and
// the typed word are held to kMaxWord before they get here.
std::string sound_of(const std::string& folded) {
  char out[kMaxSoundString];
  return std::string(out, static_cast<std::size_t>(sound_string(folded, out)));
}

// The length of the longest common subsequence of a and b.
int plain_common_length(std::string_view a, std::string_view b) {
  std::vector<std::vector<int>> d(a.size() + 1,
                                  std::vector<int>(b.size() + 1, 0));
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = a[i - 1] == b[j - 1] ? d[i - 1][j - 1] + 1
                                     : std::max(d[i - 1][j], d[i][j - 1]);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

int plain_edit_distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      // A swap builds on the cell two back in both directions, so "teh" to "the" is 1. The swapped
      // pair cannot be edited again: "ca" to "abc" is 3, not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

// d[i][j] is the lowest cost of turning the first i letters of word into the first j of typed, so
// the arguments are not interchangeable: a deletion drops a letter of word, an insertion adds a
// typed one. With band >= 0 and lengths further apart than band, the result is kInf.
int plain_edit_cost(std::string_view word, std::string_view typed, int band) {
  const int n = static_cast<int>(word.size());
  const int m = static_cast<int>(typed.size());
  const auto w = [&](int i) {
    return static_cast<unsigned char>(word[static_cast<std::size_t>(i)]);
  };
  const auto t = [&](int j) {
    return static_cast<unsigned char>(typed[static_cast<std::size_t>(j)]);
  };
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1, kInf));
  const auto in_band = [&](int i, int j) {
    return band < 0 || (i - j <= band && j - i <= band);
  };
  d[0][0] = 0;
  for (int j = 1; j <= m; ++j) {
    if (!in_band(0, j)) continue;
    const unsigned char u = t(j - 1);
    // A typed letter that repeats its neighbour is priced on the table's diagonal. For "aapple"
    // against "apple" the first a equals w(0), so it costs kInsertCost[0][0] instead of the
    // start-of-word row 26.
    const bool doubled = (j >= 2 && t(j - 2) == u) || (n > 0 && w(0) == u);
    d[0][j] = d[0][j - 1] + (doubled ? kInsertCost[code(u)][code(u)]
                                     : kInsertCost[26][code(u)]);
  }
  for (int i = 1; i <= n; ++i) {
    const unsigned char c = w(i - 1);
    const int b = i >= 2 ? code(w(i - 2)) : 26;
    // Either letter of a double counts, so dropping the first or the second t of "letter" costs
    // the same.
    const bool doubled_here = (i >= 2 && w(i - 2) == c) || (i < n && w(i) == c);
    const int del =
        doubled_here ? kDeleteCost[code(c)][code(c)] : kDeleteCost[b][code(c)];
    for (int j = 0; j <= m; ++j) {
      if (!in_band(i, j)) continue;
      int best = d[i - 1][j] + del;
      if (j >= 1) {
        const unsigned char u = t(j - 1);
        best = std::min(
            best,
            d[i - 1][j - 1] + (u == c ? 0 : kSubstituteCost[code(c)][code(u)]));
        const bool doubled =
            u == c || (i < n && w(i) == u) || (j >= 2 && t(j - 2) == u);
        best = std::min(
            best, d[i][j - 1] + (doubled ? kInsertCost[code(u)][code(u)]
                                         : kInsertCost[code(c)][code(u)]));
        // For word "the" typed "teh", at i = 3 and j = 3, c is e and u is h, so the swap adds
        // kSwapCost[7][4] to d[1][1], which is 0. Two equal letters are not a swap.
        if (i >= 2 && j >= 2 && u == w(i - 2) && c == t(j - 2) &&
            c != w(i - 2)) {
          best = std::min(best, d[i - 2][j - 2] + kSwapCost[b][code(c)]);
        }
      }
      // Neighbours outside the band hold kInf, so a sum can exceed it; clamping keeps such sums
      // from growing row by row.
      d[i][j] = std::min(best, kInf);
    }
  }
  return d[n][m];
}

// Duplicates keep their first position, with dict ahead of accepted. That order matters later,
// since equal scores are ranked by position.
PlainSuggester::PlainSuggester(std::string_view dict,
                               const std::vector<std::string>& accepted,
                               const std::string* levels) {
  std::vector<std::string> all = tokens(dict);
  all.insert(all.end(), accepted.begin(), accepted.end());
  for (const std::string& w : all) {
    if (suggestable(w) &&
        std::find(words_.begin(), words_.end(), w) == words_.end()) {
      words_.push_back(w);
    }
  }
  // 0 stands for a word without a size, and suggest replaces it with kUnknownLevel.
  levels_.assign(words_.size(), 0);
  if (levels == nullptr) return;
  has_levels_ = true;
  // The word waiting for its size, or -1. In "cat 40 7", cat sets it, 40 is stored and clears it,
  // and 7 is then looked up as a word itself.
  long id = -1;
  for (const std::string& t : tokens(*levels)) {
    // At most three digits, so std::stoi below cannot overflow.
    bool number = !t.empty() && t.size() <= 3;
    for (unsigned char c : t) {
      if (c < '0' || c > '9') number = false;
    }
    if (number && id >= 0) {
      const int size = std::stoi(t);
      if (size >= 1 && size <= 255)
        levels_[static_cast<std::size_t>(id)] = size;
      id = -1;
    } else {
      const auto at = std::find(words_.begin(), words_.end(), t);
      id = at == words_.end() ? -1 : at - words_.begin();
    }
  }
}

std::vector<std::string> PlainSuggester::suggest(std::string_view typed,
                                                 int max) const {
  if (words_.empty() || typed.empty() ||
      typed.size() > static_cast<std::size_t>(kMaxWord) || max <= 0) {
    return {};
  }
  // The same 20 is the base of the cut made after sorting, so the two must change together.
  max = std::min(max, 20);
  const std::string q = fold(typed);
  bool has_upper = false;
  bool has_lower = false;
  for (unsigned char c : typed) {
    has_upper |= c >= 'A' && c <= 'Z';
    has_lower |= c >= 'a' && c <= 'z';
  }
  const std::string sq = sound_of(q);
  const std::size_t n = words_.size();
  // kInf in best marks a word not yet admitted. extra is kept apart because it affects the ranking
  // but not whether take admits a word.
  std::vector<int> best(n, kInf);
  std::vector<int> extra(n, 0);
  std::vector<bool> near(n);
  std::vector<int> edits(n);
  std::vector<std::string> folded(n);
  std::vector<std::string> sounds(n);
  for (std::size_t i = 0; i < n; ++i) {
    folded[i] = fold(words_[i]);
    sounds[i] = sound_of(folded[i]);
    const std::string& w = folded[i];
    const int shift = static_cast<int>(w.size()) - static_cast<int>(q.size());
    const std::string p = q.substr(0, R::kPrefix);
    const std::string r = w.substr(0, R::kPrefix);
    const int common = plain_common_length(p, r);
    // Each prefix may have at most two letters outside the common subsequence: with prefixes of 3
    // and 5 letters, common must be at least 3.
    near[i] = shift <= R::kMaxShift && shift >= -R::kMaxShift &&
              common >= static_cast<int>(p.size()) - 2 &&
              common >= static_cast<int>(r.size()) - 2;
    edits[i] = plain_edit_distance(w, q);
    if (has_levels_) {
      const int size = levels_[i] == 0 ? R::kUnknownLevel : levels_[i];
      // Sizes at or below kMostCommonLevel add nothing, so very common words gain no bonus.
      extra[i] += R::kLevelStepCost * std::max(0, size - R::kMostCommonLevel);
    }
    if (!has_upper && fold(words_[i]) != words_[i])
      extra[i] += R::kCapitalsCost;
    if (sounds[i] == sq) extra[i] -= R::kSoundAlikeBonus;
  }
  // The limit is exclusive. A word may be tried in several passes and by several routes, and keeps
  // its lowest cost.
  const auto take = [&](std::size_t i, int max_cost, int band) {
    const int c = plain_edit_cost(folded[i], q, band);
    if (c < max_cost) best[i] = std::min(best[i], c);
  };
  const auto scored = [&] {
    int count = 0;
    int lowest = kInf;
    for (std::size_t i = 0; i < n; ++i) {
      if (best[i] < kInf) {
        ++count;
        lowest = std::min(lowest, best[i] + extra[i]);
      }
    }
    return std::make_pair(count, lowest);
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (near[i] && edits[i] <= R::kMaxEdits) take(i, R::kMaxCost, R::kMaxShift);
    // A word that sounds the same is tried without a band or the near filter, under a limit of its
    // own.
    if (sounds[i] == sq) take(i, R::kMaxSoundCost, -1);
  }
  // 1a: the typed word cut in two words written in lower case (or I),
  // the first one letter only when a or I, the second of two or more, at
  // kRunTogetherCost and the commonness of each.
  std::vector<std::tuple<int, std::size_t, std::size_t>> pairs;
  // Returns n when the part is not listed. The match is exact, so a part listed only with a
  // capital is not found, except "i", which is looked up as "I".
  const auto index_of = [&](const std::string& part) {
    const std::string spelt = part == "i" ? "I" : part;
    const auto at = std::find(words_.begin(), words_.end(), spelt);
    return at == words_.end() ? n
                              : static_cast<std::size_t>(at - words_.begin());
  };
  // "alot" cut at 1 gives "a" and "lot"; the cut at 3 is refused because its second part is one
  // letter.
  for (std::size_t cut = 1; q.size() >= 3 && cut < q.size(); ++cut) {
    const std::string left = q.substr(0, cut);
    const std::string right = q.substr(cut);
    const auto one_letter_ok = [](const std::string& part) {
      return part.size() > 1 || part == "a" || part == "i";
    };
    if (!one_letter_ok(left) || right.size() < 2) continue;
    const std::size_t a = index_of(left);
    const std::size_t b = index_of(right);
    if (a == n || b == n) continue;
    int cost = R::kRunTogetherCost;
    if (has_levels_) {
      for (const std::size_t i : {a, b}) {
        const int size = levels_[i] == 0 ? R::kUnknownLevel : levels_[i];
        cost += R::kLevelStepCost * std::max(0, size - R::kMostCommonLevel);
      }
    }
    pairs.emplace_back(cost, a, b);
  }
  // Pairs are not in best, so scored misses them and they are added by hand, here and again after
  // the second pass.
  auto [count, lowest] = scored();
  for (const auto& [cost, a, b] : pairs) {
    ++count;
    lowest = std::min(lowest, cost);
  }
  if (count < R::kEnoughWords || lowest >= R::kCostly) {
    for (std::size_t i = 0; i < n; ++i) {
      // Only words exactly one edit beyond the first pass are new here.
      if (near[i] && edits[i] == R::kMaxEdits + 1) {
        take(i, R::kMaxCost, R::kMaxShift);
      }
    }
  }
  std::tie(count, lowest) = scored();
  for (const auto& [cost, a, b] : pairs) {
    ++count;
    lowest = std::min(lowest, cost);
  }
  // The last pass runs only if there is still nothing, or nothing cheap. It admits by far edits or
  // by similar sound, both without a band.
  if (count == 0 || lowest >= R::kCostly) {
    for (std::size_t i = 0; i < n; ++i) {
      if (near[i] && edits[i] > R::kMaxEdits + 1 &&
          edits[i] <= R::kMaxFarEdits) {
        take(i, R::kMaxFarCost, -1);
      }
      const int shift =
          static_cast<int>(folded[i].size()) - static_cast<int>(q.size());
      const int common = plain_common_length(sq, sounds[i]);
      // The typed word's sound may have two codes outside the common part, the listed word's only
      // one.
      if (shift <= R::kMaxFarShift && shift >= -R::kMaxFarShift &&
          common >= static_cast<int>(sq.size()) - 2 &&
          common >= static_cast<int>(sounds[i].size()) - 1 &&
          edits[i] <= R::kMaxFarEdits) {
        take(i, R::kMaxFarCost, -1);
      }
    }
  }
  // A word alone ranks after the pairs that begin with it at its score.
  constexpr std::size_t kAlone = ~std::size_t{0};
  std::vector<std::tuple<int, std::size_t, std::size_t>> ranked;
  for (std::size_t i = 0; i < n; ++i) {
    if (best[i] < kInf) ranked.emplace_back(best[i] + extra[i], i, kAlone);
  }
  ranked.insert(ranked.end(), pairs.begin(), pairs.end());
  // Sorts by score, then by list position. It must come before the cut below, which would
  // otherwise drop good entries.
  std::sort(ranked.begin(), ranked.end());
  // As many as may be asked for and four more, whatever is asked for.
  ranked.resize(std::min(ranked.size(), std::size_t{20 + 4}));
  // A single capital letter counts as a first capital, not as all capitals.
  const bool all_capitals = has_upper && !has_lower && typed.size() > 1;
  const bool first_capital =
      typed[0] >= 'A' && typed[0] <= 'Z' && !all_capitals;
  std::vector<std::string> out;
  for (const auto& [score, i, second] : ranked) {
    if (static_cast<int>(out.size()) == max) break;
    std::string w =
        words_[i] + (second == kAlone ? std::string() : " " + words_[second]);
    for (std::size_t c = 0; c < w.size(); ++c) {
      if ((all_capitals || (first_capital && c == 0)) && w[c] >= 'a' &&
          w[c] <= 'z') {
        w[c] = static_cast<char>(w[c] - 0x20);
      }
    }
    // Restoring capitals can make two entries equal: "polish" and "Polish" both become "Polish"
    // for a capitalised query. The better ranked one stays, and the entries kept beyond max can
    // fill the gap.
    if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
  }
  return out;
}
