#include "suggest/suggester.h"

#include <algorithm>
#include <cstring>

#include "base/hash.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"

namespace {

using R = SuggestRules;

}  // namespace

bool SuggestionList::append(std::string_view word) {
  if (count_ == kMaxCount || word.empty() ||
      word.size() > static_cast<std::size_t>(kMaxBytes)) {
    return false;
  }
  for (int i = 0; i < count_; ++i) {
    if ((*this)[i] == word) return false;
  }
  std::memcpy(words_[count_], word.data(), word.size());
  sizes_[count_] = static_cast<int>(word.size());
  ++count_;
  return true;
}

Suggester::Suggester(const Memory& memory) : words_(memory) {}

Suggester::~Suggester() = default;

// What one query's stages share: the typed word folded and what is
// compared with it, and the words kept so far.
struct Suggester::Query {
  std::string_view typed;
  char folded_bytes[kMaxWord];
  std::string_view folded;
  int size = 0;  // of the typed word
  bool has_lower = false;
  bool has_upper = false;
  int max = 0;
  bool indexed = false;
  char sound_bytes[kMaxSoundString];
  std::string_view sound;
  std::uint32_t sound_key = 0;
  PatternMasks masks;
  TypedLetters letters;
  // The bits of the typed word's first kPrefix letters in `masks`.
  std::uint64_t prefix_bits = 0;
  // The typed word's deletion keys, mixed, when indexed.
  std::uint64_t keys[kMaxQueryKeys];
  int key_count = 0;
  // The near words further than kMaxEdits kept in further_; lost when
  // there were more than it holds (3 and 4 then look for them again).
  int further_count = 0;
  bool further_lost = false;
  // The best words so far, best first; `keep` of them at most.
  Candidate kept[kKept];
  int kept_count = 0;
  int keep = kKept;
};

void Suggester::start_load() {
  indexes_.clear();
  queries_ = 0;
  seen_ = OpenSet<std::uint64_t>();
  further_ = nullptr;
}

bool Suggester::finish_load() {
  auto* seen = static_cast<std::uint64_t*>(words_.allocate(8 * kSeenSlots));
  further_ =
      static_cast<Further*>(words_.allocate(sizeof(Further) * kMaxFurther));
  if (seen == nullptr || further_ == nullptr) {
    words_.clear();
    further_ = nullptr;
    return false;
  }
  std::memset(seen, 0, 8 * kSeenSlots);
  seen_.attach(seen, kSeenSlots);
  query_ = 0;
  seen_count_ = 0;
  return true;
}

bool Suggester::load(const WordSource& dict, const std::string_view* accepted,
                     std::size_t count, const WordSource* levels) {
  start_load();
  return words_.load(dict, accepted, count, levels) && finish_load();
}

bool Suggester::adopt(const SuggestWordsImage& image,
                      const std::string_view* accepted, std::size_t count) {
  start_load();
  return words_.adopt(image) && words_.add_accepted(accepted, count) &&
         finish_load();
}

bool Suggester::add_word(std::string_view word) {
  if (!loaded()) return false;
  if (!SuggestWords::suggestable(word)) return true;
  const long held =
      indexes_.made() ? indexes_.find(words_, word) : words_.find_by_pass(word);
  if (held >= 0) return true;
  std::uint32_t id;
  if (!words_.add(word, &id)) return false;
  // Indexes that cannot take the word are made again at the next query.
  if (indexes_.made() && !indexes_.add(&words_, id)) indexes_.clear();
  return true;
}

int Suggester::mark_seen(std::uint32_t id, int channels) {
  // A cell of an earlier query counts as empty.
  std::uint64_t& cell = seen_.probe(
      (id * std::uint64_t{kMix1}) >> (64 - kSeenBits), [&](std::uint64_t v) {
        return (v >> 32) != query_ || ((v >> 3) & 0x1FFFFFFFu) == id;
      });
  const std::uint64_t v = cell;
  if ((v >> 32) != query_) {
    // Three quarters full: the words past that are not counted.
    if (seen_count_ >= kSeenSlots / 4 * 3) return 0;
    ++seen_count_;
    cell = (std::uint64_t{query_} << 32) | (std::uint64_t{id} << 3) |
           static_cast<std::uint64_t>(channels);
    return 0;
  }
  cell = v | static_cast<std::uint64_t>(channels);
  return static_cast<int>(v & 7);
}

void Suggester::consider(Query* q, std::uint32_t id, int max_cost, int band) {
  int extra = 0;
  if (words_.has_levels()) {
    const int size =
        words_.level(id) == 0 ? R::kUnknownLevel : words_.level(id);
    extra += R::kLevelStepCost * std::max(0, size - R::kMostCommonLevel);
  }
  if (!q->has_upper) {
    for (unsigned char c : words_.written(id)) {
      if (c >= 'A' && c <= 'Z') {
        extra += R::kCapitalsCost;
        break;
      }
    }
  }
  if (words_.sounds_as(id, q->sound, q->sound_key)) {
    extra -= R::kSoundAlikeBonus;
  }
  Candidate* kept = q->kept;
  const int keep = q->keep;
  int bound = max_cost;
  if (q->kept_count == keep) {
    bound = std::min(bound, kept[keep - 1].score - extra + 1);
  }
  if (bound <= 0) return;
  const int cost = weighted_cost(words_.folded(id), q->letters, bound, band);
  if (cost >= bound) return;
  keep_candidate(q, Candidate{cost + extra, id});
}

void Suggester::keep_candidate(Query* q, const Candidate& c) {
  Candidate* kept = q->kept;
  const int keep = q->keep;
  const auto before = [](const Candidate& a, const Candidate& b) {
    return a.score < b.score ||
           (a.score == b.score &&
            (a.id < b.id || (a.id == b.id && a.second < b.second)));
  };
  // A word scored twice (when too many were seen to keep count) keeps its
  // better score.
  int k = q->kept_count;
  for (int i = 0; i < q->kept_count; ++i) {
    if (kept[i].id == c.id && kept[i].second == c.second) {
      if (!before(c, kept[i])) return;
      k = i;
      break;
    }
  }
  if (k == q->kept_count) {
    if (q->kept_count == keep && !before(c, kept[keep - 1])) return;
    k = q->kept_count < keep ? q->kept_count++ : keep - 1;
  }
  while (k > 0 && before(c, kept[k - 1])) {
    kept[k] = kept[k - 1];
    --k;
  }
  kept[k] = c;
}

int Suggester::suggest(std::string_view typed, int max, SuggestionList* out) {
  out->clear();
  if (!loaded() || typed.empty() ||
      typed.size() > static_cast<std::size_t>(kMaxWord) || max <= 0) {
    return 0;
  }
  Query q;
  start_query(typed, std::min(max, SuggestionList::kMaxCount), &q);
  gather_near_and_sound_alike(&q);
  gather_run_together(&q);
  // The stages taken depend on the typed word alone, not on how many
  // words are asked for, so that the first N of M suggestions are the N.
  if (q.kept_count < R::kEnoughWords || q.kept[0].score >= R::kCostly) {
    gather_one_edit_further(&q);
  }
  if (q.kept_count == 0 || q.kept[0].score >= R::kCostly) {
    gather_far_words(&q);
  }
  write_in_typed_case(q, out);
  return out->count();
}

void Suggester::start_query(std::string_view typed, int max, Query* q) {
  q->typed = typed;
  q->max = max;
  for (std::size_t k = 0; k < typed.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(typed[k]);
    q->has_lower |= c >= 'a' && c <= 'z';
    q->has_upper |= c >= 'A' && c <= 'Z';
    q->folded_bytes[k] = static_cast<char>(fold_byte(c));
  }
  q->folded = std::string_view(q->folded_bytes, typed.size());
  q->size = static_cast<int>(typed.size());
  // The indexes, once the passes over the records have paid for them.
  if (!indexes_.tried() && queries_ >= index_after_) indexes_.build(&words_);
  if (queries_ != ~std::uint32_t{0}) ++queries_;
  q->indexed = indexes_.made();
  if (++query_ == 0) {
    std::memset(seen_.cells(), 0, 8 * kSeenSlots);
    query_ = 1;
  }
  seen_count_ = 0;
  // As many as may be asked for, and a few more for the words that the
  // typed case makes alike, whatever is asked for.
  q->keep = kKept;
  int sound_size;
  q->sound_key = static_cast<std::uint32_t>(
      sound_hash(q->folded, q->sound_bytes, &sound_size));
  q->sound =
      std::string_view(q->sound_bytes, static_cast<std::size_t>(sound_size));
  make_masks(q->folded, &q->masks);
  prepare_typed(q->folded, &q->letters);
  q->prefix_bits = (std::uint64_t{1} << std::min(q->size, R::kPrefix)) - 1;
  if (q->indexed) {
    const HashIndex& deletions = indexes_.deletions();
    q->key_count = deletion_keys(q->folded, q->keys);
    // The buckets are fetched all at once, then their entries, then the
    // records they name, so that the reads from memory overlap.
    for (int j = 0; j < q->key_count; ++j) {
      q->keys[j] = mix(q->keys[j]);
      __builtin_prefetch(deletions.starts + (q->keys[j] & deletions.mask));
    }
    for (int j = 0; j < q->key_count; ++j) {
      __builtin_prefetch(deletions.entries +
                         deletions.starts[q->keys[j] & deletions.mask]);
    }
  }
}

bool Suggester::near_candidate(const Query& q, std::uint32_t id,
                               std::string_view w) const {
  const int d = words_.length(id) - q.size;
  if (d > R::kMaxShift || d < -R::kMaxShift) return false;
  // In the index, the hash bits of other strings may be alike.
  return shares_deletion_key(q.masks, q.prefix_bits, w);
}

template <typename Near>
void Suggester::each_near(const Query& q, Near near) {
  if (!q.indexed) {
    for (std::uint32_t id = 0; id < words_.end(); id = words_.next_record(id)) {
      const std::string_view w = words_.folded(id);
      if (near_candidate(q, id, w)) near(id, w);
    }
    return;
  }
  // The records named are fetched a batch at a time.
  constexpr int kBatch = 256;
  std::uint32_t batch[kBatch];
  int batched = 0;
  const auto run_batch = [&] {
    for (int b = 0; b < batched; ++b) {
      const std::uint32_t id = batch[b];
      const std::string_view w = words_.folded(id);
      if (near_candidate(q, id, w)) near(id, w);
    }
    batched = 0;
  };
  for (int j = 0; j < q.key_count; ++j) {
    indexes_.deletions().visit(q.keys[j], [&](std::uint32_t id) {
      __builtin_prefetch(words_.record(id));
      batch[batched++] = id;
      if (batched == kBatch) run_batch();
    });
  }
  run_batch();
}

void Suggester::take_near_word(Query* q, std::uint32_t id, std::string_view w) {
  if (mark_seen(id, kNear) & kNear) return;
  const int edits = unit_distance(q->masks, w);
  if (edits <= R::kMaxEdits) {
    consider(q, id, R::kMaxCost, R::kMaxShift);
  } else if (edits <= R::kMaxFarEdits) {
    if (q->further_count < kMaxFurther) {
      further_[q->further_count++] = Further{id, edits};
    } else {
      q->further_lost = true;
    }
  }
}

void Suggester::take_sound_alike(Query* q, std::uint32_t id) {
  if (mark_seen(id, kSound) & kSound) return;
  consider(q, id, R::kMaxSoundCost, -1);
}

void Suggester::gather_near_and_sound_alike(Query* q) {
  if (q->indexed) {
    each_near(*q, [&](std::uint32_t id, std::string_view w) {
      take_near_word(q, id, w);
    });
    indexes_.sounds().visit(mix(q->sound_key), [&](std::uint32_t id) {
      if (words_.sound_key(id) == q->sound_key && words_.sound(id) == q->sound)
        take_sound_alike(q, id);
    });
    return;
  }
  for (std::uint32_t id = 0; id < words_.end(); id = words_.next_record(id)) {
    const std::string_view w = words_.folded(id);
    if (near_candidate(*q, id, w)) take_near_word(q, id, w);
    if (words_.sounds_as(id, q->sound, q->sound_key)) take_sound_alike(q, id);
  }
}

void Suggester::score_further(Query* q, int low, int high, int max_cost,
                              int band) {
  if (q->further_lost) {
    each_near(*q, [&](std::uint32_t id, std::string_view w) {
      const int edits = unit_distance(q->masks, w);
      if (edits >= low && edits <= high) consider(q, id, max_cost, band);
    });
    return;
  }
  for (int j = 0; j < q->further_count; ++j) {
    if (further_[j].edits >= low && further_[j].edits <= high) {
      consider(q, further_[j].id, max_cost, band);
    }
  }
}

void Suggester::gather_one_edit_further(Query* q) {
  score_further(q, R::kMaxEdits + 1, R::kMaxEdits + 1, R::kMaxCost,
                R::kMaxShift);
}

void Suggester::take_far_sound(Query* q, const PatternMasks& sound_masks,
                               std::uint32_t id) {
  const int d = words_.length(id) - q->size;
  if (d > R::kMaxFarShift || d < -R::kMaxFarShift) return;
  if (words_.sounds_made()) {
    const std::string_view them = words_.sound(id);
    const int common = common_length(sound_masks, them);
    if (common < static_cast<int>(q->sound.size()) - 2 ||
        common < static_cast<int>(them.size()) - 1) {
      return;
    }
  } else if (!sounds_near(sound_masks, words_.folded(id))) {
    return;
  }
  if (unit_distance(q->masks, words_.folded(id)) > R::kMaxFarEdits) return;
  consider(q, id, R::kMaxFarCost, -1);
}

void Suggester::gather_far_words(Query* q) {
  score_further(q, R::kMaxEdits + 2, R::kMaxFarEdits, R::kMaxFarCost, -1);
  // The words that sound nearly so: through the index of the sound strings
  // (made the first time), or by a pass over the records.
  PatternMasks sound_masks;
  make_masks(q->sound, &sound_masks);
  if (q->indexed && indexes_.near_sounds_ready(&words_)) {
    std::uint64_t keys[kMaxQueryKeys];
    const int n = deletion_hashes(q->sound, 2, keys, kMaxQueryKeys);
    for (int j = 0; j < n; ++j) {
      indexes_.near_sounds().visit(keys[j], [&](std::uint32_t id) {
        if (!(mark_seen(id, kFarSound) & kFarSound)) {
          take_far_sound(q, sound_masks, id);
        }
      });
    }
    return;
  }
  for (std::uint32_t id = 0; id < words_.end(); id = words_.next_record(id)) {
    take_far_sound(q, sound_masks, id);
  }
}

void Suggester::gather_run_together(Query* q) {
  const int n = q->size;
  if (n < 3) return;
  // The parts are words written in lower case (or `I`): not names nor
  // abbreviations, which a run of words seldom holds.
  const auto spelling = [](std::string_view part) {
    return part == "i" ? std::string_view("I") : part;
  };
  // A part of one letter is `a` or `I` (folded, `i`).
  const auto allowed = [](std::string_view part) {
    return part.size() > 1 || part[0] == 'a' || part[0] == 'i';
  };
  // Without the indexes, the parts are found in one pass over the
  // records: ids of the prefixes and suffixes, by their length.
  long prefix_id[kMaxWord];
  long suffix_id[kMaxWord];
  for (int i = 0; i < n; ++i) prefix_id[i] = suffix_id[i] = -1;
  if (!q->indexed) {
    for (std::uint32_t id = 0; id < words_.end(); id = words_.next_record(id)) {
      const int length = words_.length(id);
      if (length >= n) continue;
      const std::string_view w = words_.written(id);
      const auto size = static_cast<std::size_t>(length);
      if (prefix_id[length] < 0 &&
          w == spelling(std::string_view(q->folded.data(), size))) {
        prefix_id[length] = static_cast<long>(id);
      }
      if (suffix_id[length] < 0 &&
          w == spelling(
                   std::string_view(q->folded.data() + (n - length), size))) {
        suffix_id[length] = static_cast<long>(id);
      }
    }
  }
  for (int cut = 1; cut < n; ++cut) {
    const std::string_view left(q->folded.data(),
                                static_cast<std::size_t>(cut));
    const std::string_view right(q->folded.data() + cut,
                                 static_cast<std::size_t>(n - cut));
    // A word of one letter begins a run (a lot, I am) and seldom ends one.
    if (!allowed(left) || right.size() < 2) continue;
    const long a =
        q->indexed ? indexes_.find(words_, spelling(left)) : prefix_id[cut];
    if (a < 0) continue;
    const long b = q->indexed ? indexes_.find(words_, spelling(right))
                              : suffix_id[n - cut];
    if (b < 0) continue;
    const auto first = static_cast<std::uint32_t>(a);
    const auto second = static_cast<std::uint32_t>(b);
    // The blank left out, and the commonness of each word, as a word's.
    int extra = 0;
    if (words_.has_levels()) {
      for (const std::uint32_t id : {first, second}) {
        const int size =
            words_.level(id) == 0 ? R::kUnknownLevel : words_.level(id);
        extra += R::kLevelStepCost * std::max(0, size - R::kMostCommonLevel);
      }
    }
    keep_candidate(q, Candidate{R::kRunTogetherCost + extra, first, second});
  }
}

void Suggester::write_in_typed_case(const Query& q, SuggestionList* out) const {
  const bool all_capitals = q.has_upper && !q.has_lower && q.typed.size() > 1;
  const bool first_capital =
      q.typed[0] >= 'A' && q.typed[0] <= 'Z' && !all_capitals;
  for (int i = 0; i < q.kept_count && out->count() < q.max; ++i) {
    const Candidate& kept = q.kept[i];
    char word[SuggestionList::kMaxBytes];
    std::size_t size = 0;
    const auto put = [&](std::string_view w) {
      for (std::size_t c = 0; c < w.size(); ++c) {
        unsigned char b = static_cast<unsigned char>(w[c]);
        if (all_capitals || (first_capital && size == 0)) {
          if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 0x20);
        }
        word[size++] = static_cast<char>(b);
      }
    };
    put(words_.written(kept.id));
    if (kept.second != kOneWord) {
      word[size++] = ' ';
      put(words_.written(kept.second));
    }
    out->append(std::string_view(word, size));
  }
}
