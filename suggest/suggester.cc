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
      word.size() > static_cast<std::size_t>(kMaxWord)) {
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

Suggester::Suggester(SuggestMemory memory) : words_(memory) {}

Suggester::~Suggester() = default;

bool Suggester::load(DictStream& dict, const std::string_view* accepted,
                     std::size_t count, DictStream* levels) {
  indexes_.clear();
  queries_ = 0;
  seen_ = nullptr;
  further_ = nullptr;
  if (!words_.load(dict, accepted, count, levels)) return false;
  seen_ = static_cast<std::uint64_t*>(words_.allocate(8 * kSeenSlots));
  further_ =
      static_cast<Further*>(words_.allocate(sizeof(Further) * kMaxFurther));
  if (seen_ == nullptr || further_ == nullptr) {
    words_.clear();
    seen_ = nullptr;
    further_ = nullptr;
    return false;
  }
  std::memset(seen_, 0, 8 * kSeenSlots);
  query_ = 0;
  seen_count_ = 0;
  return true;
}

int Suggester::mark_seen(std::uint32_t id, int channels) {
  constexpr std::size_t kMask = kSeenSlots - 1;
  std::size_t slot = (id * std::uint64_t{kMix1}) >> (64 - kSeenBits);
  const std::uint64_t mine = std::uint64_t{query_} << 32;
  for (;;) {
    const std::uint64_t v = seen_[slot];
    if ((v >> 32) != query_) {
      // Three quarters full: the words past that are not counted.
      if (seen_count_ >= kSeenSlots / 4 * 3) return 0;
      ++seen_count_;
      seen_[slot] = mine | (std::uint64_t{id} << 3) |
                    static_cast<std::uint64_t>(channels);
      return 0;
    }
    if (((v >> 3) & 0x1FFFFFFFu) == id) {
      seen_[slot] = v | static_cast<std::uint64_t>(channels);
      return static_cast<int>(v & 7);
    }
    slot = (slot + 1) & kMask;
  }
}

void Suggester::consider(std::uint32_t id, const TypedLetters& typed,
                         std::string_view typed_sound, std::uint32_t typed_key,
                         bool typed_lower, int max_cost, int band) {
  int extra = 0;
  if (words_.has_levels()) {
    const int size =
        words_.level(id) == 0 ? R::kUnknownLevel : words_.level(id);
    extra += R::kLevelStepCost * std::max(0, size - R::kMostCommonLevel);
  }
  if (typed_lower) {
    for (unsigned char c : words_.written(id)) {
      if (c >= 'A' && c <= 'Z') {
        extra += R::kCapitalsCost;
        break;
      }
    }
  }
  if (words_.sounds_as(id, typed_sound, typed_key))
    extra -= R::kSoundAlikeBonus;
  int bound = max_cost;
  if (kept_count_ == keep_) {
    bound = std::min(bound, kept_[keep_ - 1].score - extra + 1);
  }
  if (bound <= 0) return;
  const int cost = weighted_cost(words_.folded(id), typed, bound, band);
  if (cost >= bound) return;
  const Candidate c{cost + extra, id};
  const auto before = [](const Candidate& a, const Candidate& b) {
    return a.score < b.score || (a.score == b.score && a.id < b.id);
  };
  // A word scored twice (when too many were seen to keep count) keeps its
  // better score.
  int k = kept_count_;
  for (int i = 0; i < kept_count_; ++i) {
    if (kept_[i].id == id) {
      if (!before(c, kept_[i])) return;
      k = i;
      break;
    }
  }
  if (k == kept_count_) {
    if (kept_count_ == keep_ && !before(c, kept_[keep_ - 1])) return;
    k = kept_count_ < keep_ ? kept_count_++ : keep_ - 1;
  }
  while (k > 0 && before(c, kept_[k - 1])) {
    kept_[k] = kept_[k - 1];
    --k;
  }
  kept_[k] = c;
}

int Suggester::suggest(std::string_view typed, int max, SuggestionList* out) {
  out->clear();
  if (!loaded() || typed.empty() ||
      typed.size() > static_cast<std::size_t>(kMaxWord) || max <= 0) {
    return 0;
  }
  max = std::min(max, SuggestionList::kMaxCount);
  char buffer[kMaxWord];
  bool has_lower = false;
  bool has_upper = false;
  for (std::size_t k = 0; k < typed.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(typed[k]);
    has_lower |= c >= 'a' && c <= 'z';
    has_upper |= c >= 'A' && c <= 'Z';
    buffer[k] = static_cast<char>(fold_byte(c));
  }
  const std::string_view q(buffer, typed.size());
  // The indexes, once the passes over the records have paid for them.
  if (!indexes_.tried() && queries_ >= index_after_) indexes_.build(&words_);
  if (queries_ != ~std::uint32_t{0}) ++queries_;
  const bool indexed = indexes_.made();
  if (++query_ == 0) {
    std::memset(seen_, 0, 8 * kSeenSlots);
    query_ = 1;
  }
  seen_count_ = 0;
  kept_count_ = 0;
  // A few more than asked for, for the words that the typed case makes
  // alike.
  keep_ = std::min(kKept, max + 4);
  char sound_bytes[kMaxSoundString];
  int sound_size;
  const std::uint64_t typed_sound = sound_hash(q, sound_bytes, &sound_size);
  const auto key = static_cast<std::uint32_t>(typed_sound);
  const std::string_view sound_of_typed(sound_bytes,
                                        static_cast<std::size_t>(sound_size));
  const bool typed_lower = !has_upper;
  const int qn = static_cast<int>(q.size());
  PatternMasks masks;
  make_masks(q, &masks);
  TypedLetters letters;
  prepare_typed(q, &letters);
  // The channels of mark_seen.
  constexpr int kNear = 1;
  constexpr int kSound = 2;
  constexpr int kFarSound = 4;
  const auto score = [&](std::uint32_t id, int max_cost, int band) {
    consider(id, letters, sound_of_typed, key, typed_lower, max_cost, band);
  };

  // 1. The near words: through the deletion index, or by a pass over the
  // records that puts each word to the test of the index's candidates.
  // Those further away are kept for 3 and 4 (when there are too many to
  // keep, 3 and 4 look for them again).
  const std::uint64_t prefix_bits =
      (std::uint64_t{1} << std::min(qn, R::kPrefix)) - 1;
  // Whether word `id` (folded `w`) is a near word's candidate.
  const auto near_candidate = [&](std::uint32_t id, std::string_view w) {
    const int d = words_.length(id) - qn;
    if (d > R::kMaxShift || d < -R::kMaxShift) return false;
    // In the index, the hash bits of other strings may be alike.
    return shares_deletion_key(masks, prefix_bits, w);
  };
  const HashIndex& deletions = indexes_.deletions();
  std::uint64_t keys[kMaxQueryKeys];
  int k = 0;
  if (indexed) {
    k = deletion_keys(q, keys);
    // The buckets are fetched all at once, then their entries, then the
    // records they name, so that the reads from memory overlap.
    for (int j = 0; j < k; ++j) {
      keys[j] = mix(keys[j]);
      __builtin_prefetch(deletions.starts + (keys[j] & deletions.mask));
    }
    for (int j = 0; j < k; ++j) {
      __builtin_prefetch(deletions.entries +
                         deletions.starts[keys[j] & deletions.mask]);
    }
  }
  // Calls near(id, w) for each word that shares a deletion key with the
  // typed word (more than once for some through the index).
  const auto each_near = [&](auto near) {
    if (!indexed) {
      for (std::uint32_t id = 0; id < words_.end();
           id = words_.next_record(id)) {
        const std::string_view w = words_.folded(id);
        if (near_candidate(id, w)) near(id, w);
      }
      return;
    }
    constexpr int kBatch = 256;
    std::uint32_t batch[kBatch];
    int batched = 0;
    const auto run_batch = [&] {
      for (int b = 0; b < batched; ++b) {
        const std::uint32_t id = batch[b];
        const std::string_view w = words_.folded(id);
        if (near_candidate(id, w)) near(id, w);
      }
      batched = 0;
    };
    for (int j = 0; j < k; ++j) {
      deletions.visit(keys[j], [&](std::uint32_t id) {
        __builtin_prefetch(words_.record(id));
        batch[batched++] = id;
        if (batched == kBatch) run_batch();
      });
    }
    run_batch();
  };
  int further_count = 0;
  bool further_lost = false;
  const auto near_word = [&](std::uint32_t id, std::string_view w) {
    if (mark_seen(id, kNear) & kNear) return;
    const int edits = unit_distance(masks, w);
    if (edits <= R::kMaxEdits) {
      score(id, R::kMaxCost, R::kMaxShift);
    } else if (edits <= R::kMaxFarEdits) {
      if (further_count < kMaxFurther) {
        further_[further_count++] = Further{id, edits};
      } else {
        further_lost = true;
      }
    }
  };
  // 2. The words that sound as the typed word.
  const auto sound_alike = [&](std::uint32_t id) {
    if (mark_seen(id, kSound) & kSound) return;
    score(id, R::kMaxSoundCost, -1);
  };
  if (indexed) {
    each_near(near_word);
    indexes_.sounds().visit(mix(key), [&](std::uint32_t id) {
      if (words_.sound_key(id) == key && words_.sound(id) == sound_of_typed)
        sound_alike(id);
    });
  } else {
    // 1 and 2 in one pass.
    for (std::uint32_t id = 0; id < words_.end(); id = words_.next_record(id)) {
      const std::string_view w = words_.folded(id);
      if (near_candidate(id, w)) near_word(id, w);
      if (words_.sounds_as(id, sound_of_typed, key)) sound_alike(id);
    }
  }
  // The near words `edits` away (a range), as 3 and 4 score them.
  const auto score_further = [&](int low, int high, int max_cost, int band) {
    if (further_lost) {
      each_near([&](std::uint32_t id, std::string_view w) {
        const int edits = unit_distance(masks, w);
        if (edits >= low && edits <= high) score(id, max_cost, band);
      });
      return;
    }
    for (int j = 0; j < further_count; ++j) {
      if (further_[j].edits >= low && further_[j].edits <= high) {
        score(further_[j].id, max_cost, band);
      }
    }
  };
  // 3.
  if (kept_count_ < max || kept_[0].score >= R::kCostly) {
    score_further(R::kMaxEdits + 1, R::kMaxEdits + 1, R::kMaxCost,
                  R::kMaxShift);
  }
  // 4. Through the index of the sound strings (made the first time), or
  // by a pass over the records.
  if (kept_count_ == 0 || kept_[0].score >= R::kCostly) {
    score_further(R::kMaxEdits + 2, R::kMaxFarEdits, R::kMaxFarCost, -1);
    PatternMasks sound_masks;
    make_masks(sound_of_typed, &sound_masks);
    const auto far_sound = [&](std::uint32_t id) {
      const int d = words_.length(id) - qn;
      if (d > R::kMaxFarShift || d < -R::kMaxFarShift) return;
      if (words_.sounds_made()) {
        const std::string_view them = words_.sound(id);
        const int common = common_length(sound_masks, them);
        if (common < sound_size - 2 ||
            common < static_cast<int>(them.size()) - 1) {
          return;
        }
      } else if (!sounds_near(sound_masks, words_.folded(id))) {
        return;
      }
      if (unit_distance(masks, words_.folded(id)) > R::kMaxFarEdits) return;
      score(id, R::kMaxFarCost, -1);
    };
    if (indexed && indexes_.near_sounds_ready(&words_)) {
      const int n = deletion_hashes(sound_of_typed, 2, keys, kMaxQueryKeys);
      for (int j = 0; j < n; ++j) {
        indexes_.near_sounds().visit(keys[j], [&](std::uint32_t id) {
          if (!(mark_seen(id, kFarSound) & kFarSound)) far_sound(id);
        });
      }
    } else {
      for (std::uint32_t id = 0; id < words_.end();
           id = words_.next_record(id)) {
        far_sound(id);
      }
    }
  }

  const bool all_capitals = has_upper && !has_lower && typed.size() > 1;
  const bool first_capital =
      typed[0] >= 'A' && typed[0] <= 'Z' && !all_capitals;
  for (int i = 0; i < kept_count_ && out->count() < max; ++i) {
    const std::string_view w = words_.written(kept_[i].id);
    char word[kMaxWord];
    for (std::size_t c = 0; c < w.size(); ++c) {
      unsigned char b = static_cast<unsigned char>(w[c]);
      if (all_capitals || (first_capital && c == 0)) {
        if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 0x20);
      }
      word[c] = static_cast<char>(b);
    }
    out->append(std::string_view(word, w.size()));
  }
  return out->count();
}
