// The plain model of the suggester: SuggestRules worked out word by word
// over the whole list, with the edit tables filled in whole, the oracle of
// the suggester's differential test. Test-only.
#ifndef SUGGEST_TESTING_PLAIN_SUGGESTER_H_
#define SUGGEST_TESTING_PLAIN_SUGGESTER_H_

#include <string>
#include <string_view>
#include <vector>

class PlainSuggester {
 public:
  // The words of `dict` (white-space separated, each up to a NUL byte; only
  // 1 to kMaxWord letters and digits), then `accepted`, each once, and the
  // sizes of `levels` when it is given.
  PlainSuggester(std::string_view dict,
                 const std::vector<std::string>& accepted,
                 const std::string* levels);

  // What Suggester::suggest gives for `typed`.
  std::vector<std::string> suggest(std::string_view typed, int max) const;

 private:
  std::vector<std::string> words_;
  std::vector<int> levels_;
  bool has_levels_ = false;
};

// The fewest insertions, deletions, substitutions and swaps of adjacent
// letters (edit_distance), by the whole table.
int plain_edit_distance(std::string_view a, std::string_view b);
// The edit table of edit_cost, filled in whole (cells more than `band`
// letters out of step, when band >= 0, unreachable); no bound.
int plain_edit_cost(std::string_view word, std::string_view typed, int band);

#endif  // SUGGEST_TESTING_PLAIN_SUGGESTER_H_
