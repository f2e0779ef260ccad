// The suggestion engine: for a word the dictionary does not hold, the
// dictionary (or accepted) words it most likely stands for, most likely
// first.
//
// The lookup's word table is a sparse index, so the suggester holds the
// words itself (SuggestWords), loaded once from a WordSource when
// suggestions are first asked for; a word accepted later is added in place
// (add_word), records and index entries, without a load. The first queries
// (index_after() of them) are answered by one pass over the records that puts
// each word to the tests that SuggestRules states; the indexes of
// SuggestIndexes are made on the query after, when they have been paid for, and
// give the same answers faster. Every candidate is ranked by a weighted edit
// cost (edit_cost) plus its commonness, and given the typed case.
//
// When any of the memory cannot be had, load() says so and suggest() gives
// no suggestions.
#ifndef SUGGEST_SUGGESTER_H_
#define SUGGEST_SUGGESTER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/open_set.h"
#include "checker/checker_limits.h"
#include "suggest/edit_cost.h"
#include "suggest/letter_masks.h"
#include "suggest/sound_string.h"
#include "suggest/suggest_indexes.h"
#include "suggest/suggest_rules.h"
#include "suggest/suggest_words.h"
#include "suggest/word_source.h"

// The suggestions for one word.
class SuggestionList {
 public:
  static constexpr int kMaxCount = 20;
  // A suggestion is a word, or two words and the blank between them (a
  // word typed run together), of at most kMaxBytes bytes.
  static constexpr int kMaxBytes = kMaxWord + 1;

  int count() const { return count_; }
  std::string_view operator[](int i) const {
    return std::string_view(words_[i], static_cast<std::size_t>(sizes_[i]));
  }
  void clear() { count_ = 0; }
  // Appends `word` unless the list holds it or is full; false when it was
  // not appended.
  bool append(std::string_view word);

 private:
  int count_ = 0;
  int sizes_[kMaxCount];
  char words_[kMaxCount][kMaxBytes];
};

class Suggester {
 public:
  explicit Suggester(const Memory& memory = Memory());
  ~Suggester();
  Suggester(const Suggester&) = delete;
  Suggester& operator=(const Suggester&) = delete;

  // Loads the words of `dict` (tokens that are not 1 to kMaxWord letters
  // and digits are not suggested), the `count` words of `accepted`, and,
  // when `levels` is given, the commonness of the words from its
  // `WORD SIZE` lines (SIZE 1 to 255; other lines are skipped). Returns
  // false, with no words loaded, when memory is short, when no token is a
  // word, or when the records would take more than 64 MiB (about a million
  // and a half words).
  bool load(const WordSource& dict, const std::string_view* accepted,
            std::size_t count, const WordSource* levels);
  // Loads the words of `image` (made by SuggestWords::make_image after a
  // load of a dictionary and its levels without accepted words) where they
  // lie, then the `count` words of `accepted`, with the answers of that
  // load with them. The image's bytes outlive the suggester or its next
  // load. Returns false, with no words loaded, when memory is short or the
  // image is not one that make_image could have made.
  bool adopt(const SuggestWordsImage& image, const std::string_view* accepted,
             std::size_t count);
  // Adds `word` in place, as if it had been loaded after the accepted
  // words (a word already held, or not 1 to kMaxWord letters and digits,
  // is left as it is): the suggestions are then those of a load with
  // `word` last. Returns false, with the words as they were, when memory
  // is short or when nothing is loaded.
  bool add_word(std::string_view word);

  bool loaded() const { return words_.word_count() != 0; }
  // How many queries are answered by a pass over the records before the
  // indexes are made (kIndexAfter unless set; 0: from the first query on).
  // When the indexes cannot be made for want of memory, every query is
  // answered by the pass, with the same answers.
  // Making the indexes takes about as long as 25 passes.
  static constexpr std::uint32_t kIndexAfter = 24;
  std::uint32_t index_after() const { return index_after_; }
  void set_index_after(std::uint32_t queries) { index_after_ = queries; }
  // Whether the indexes have been made.
  bool indexed() const { return indexes_.made(); }
  // Whether the indexes were tried and could not be had for want of
  // memory: the queries are answered by the slower pass.
  bool index_refused() const { return indexes_.tried() && !indexes_.made(); }
  std::size_t word_count() const { return words_.word_count(); }
  // The bytes held, for measurements.
  std::size_t memory_bytes() const { return words_.memory_bytes(); }

  // Fills `out` with up to `max` (at most SuggestionList::kMaxCount) words
  // for `typed`, most likely first, in the typed case: all capitals when it
  // is all capitals, a capital first letter when it starts with one, else
  // as the dictionary writes them. Returns the count.
  int suggest(std::string_view typed, int max, SuggestionList* out);

 private:
  // A word kept, or two words (a word typed run together) when `second`
  // is not kOneWord.
  static constexpr std::uint32_t kOneWord = ~std::uint32_t{0};
  struct Candidate {
    std::int32_t score;
    std::uint32_t id;
    std::uint32_t second = kOneWord;
  };
  static constexpr int kKept = SuggestionList::kMaxCount + 4;
  // The near words further than kMaxEdits that a query keeps for later.
  struct Further {
    std::uint32_t id;
    int edits;
  };
  static constexpr int kMaxFurther = 2048;
  // The words one query has seen: open addressing, each slot the query's
  // number (upper 32 bits), the id and the channels that saw it.
  static constexpr int kSeenBits = 12;
  static constexpr std::size_t kSeenSlots = std::size_t{1} << kSeenBits;
  // The channels of mark_seen: the stages that find a word.
  static constexpr int kNear = 1;
  static constexpr int kSound = 2;
  static constexpr int kFarSound = 4;

  // The state of one query, which the stages of suggest() share.
  struct Query;

  // Forgets the indexes and the queries before a load.
  void start_load();
  // Takes the memory of the queries after a load; false, with no words
  // loaded, when it cannot be had.
  bool finish_load();

  // The stages of suggest(), in their order (SuggestRules numbers them).
  // Folds the typed word and works out what the stages compare with it.
  void start_query(std::string_view typed, int max, Query* q);
  // 1 and 2: the near words and those that sound as the typed word,
  // through the indexes or in one pass over the records.
  void gather_near_and_sound_alike(Query* q);
  // 1a: the typed word cut in two words, each of more than one letter
  // or `a` or `I`.
  void gather_run_together(Query* q);
  // 3: the near words one edit further, when too few or only costly
  // words have a score.
  void gather_one_edit_further(Query* q);
  // 4: the words further still, and those that sound nearly as the typed
  // word, when only costly words have a score.
  void gather_far_words(Query* q);
  // The words kept, in the typed case, into `out`.
  void write_in_typed_case(const Query& q, SuggestionList* out) const;

  // Whether word `id` (folded `w`) is a near word's candidate.
  bool near_candidate(const Query& q, std::uint32_t id,
                      std::string_view w) const;
  // Calls near(id, w) for each word that shares a deletion key with the
  // typed word (more than once for some through the index).
  template <typename Near>
  void each_near(const Query& q, Near near);
  // Scores near word `id` (folded `w`), or keeps it for 3 and 4 when it is
  // further than kMaxEdits.
  void take_near_word(Query* q, std::uint32_t id, std::string_view w);
  // Scores word `id`, which sounds as the typed word.
  void take_sound_alike(Query* q, std::uint32_t id);
  // Scores the near words `low` to `high` edits away.
  void score_further(Query* q, int low, int high, int max_cost, int band);
  // Scores word `id` if it sounds nearly as the typed word (its sound
  // string masks `sound_masks`) and is near enough.
  void take_far_sound(Query* q, const PatternMasks& sound_masks,
                      std::uint32_t id);

  // Marks `id` as seen by the channels `channels` in this query; returns
  // the channels that had seen it before (0 as well when too many words
  // were seen to keep count).
  int mark_seen(std::uint32_t id, int channels);
  // Scores `id` for the typed word and keeps it among the best.
  void consider(Query* q, std::uint32_t id, int max_cost, int band);
  // Keeps `c` among the best, in their order.
  void keep_candidate(Query* q, const Candidate& c);

  SuggestWords words_;
  SuggestIndexes indexes_;
  std::uint32_t index_after_ = kIndexAfter;
  std::uint32_t queries_ = 0;  // since the load

  Further* further_ = nullptr;  // kMaxFurther of them
  OpenSet<std::uint64_t> seen_;
  std::size_t seen_count_ = 0;
  std::uint32_t query_ = 0;
};

#endif  // SUGGEST_SUGGESTER_H_
