#include "suggest/suggest_indexes.h"

#include <algorithm>
#include <cstring>

#include "base/hash.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"

namespace {

using R = SuggestRules;

constexpr int kMaxDeletionKeys =
    1 + R::kPrefix + R::kPrefix * (R::kPrefix - 1) / 2;
static_assert(R::kPrefix <= 8, "a key fits 64 bits");
static_assert(kMaxDeletionKeys <= kMaxKeys);

// Makes `index` over the keys (hashes) that keys_of(id, out) writes for
// each word of `words`, at most `most` in all, with ids of `id_bits` bits.
template <typename KeysOf>
bool build_index(SuggestWords* words, int id_bits, HashIndex* index,
                 std::size_t most, KeysOf keys_of) {
  index->id_bits = id_bits;
  // About eight to sixteen entries a bucket: the bucket starts stay few.
  std::size_t buckets = 1;
  while (buckets < most / 16) buckets *= 2;
  index->mask = buckets - 1;
  index->starts =
      static_cast<std::uint32_t*>(words->allocate(4 * (buckets + 1)));
  if (index->starts == nullptr) return false;
  std::uint32_t* starts = index->starts;
  std::memset(starts, 0, 4 * (buckets + 1));
  std::uint64_t keys[kMaxKeys];
  std::size_t total = 0;
  for (std::uint32_t id = 0; id < words->end(); id = words->next_record(id)) {
    const int k = keys_of(id, keys);
    for (int j = 0; j < k; ++j) ++starts[(keys[j] & index->mask) + 1];
    total += static_cast<std::size_t>(k);
  }
  index->entries = static_cast<std::uint32_t*>(words->allocate(4 * total));
  if (index->entries == nullptr) return false;
  for (std::size_t b = 0; b < buckets; ++b) starts[b + 1] += starts[b];
  // Fills each bucket from its start; starts[b] moves to the end of b,
  // which is the start of b + 1, so the shift below restores the starts.
  const std::uint32_t hash_mask = ~std::uint32_t{0} >> id_bits;
  for (std::uint32_t id = 0; id < words->end(); id = words->next_record(id)) {
    const int k = keys_of(id, keys);
    for (int j = 0; j < k; ++j) {
      const std::uint32_t bits =
          static_cast<std::uint32_t>(keys[j] >> 40) & hash_mask;
      index->entries[starts[keys[j] & index->mask]++] = (bits << id_bits) | id;
    }
  }
  for (std::size_t b = buckets; b > 0; --b) starts[b] = starts[b - 1];
  starts[0] = 0;
  return true;
}

// Puts added entry `i` of `index` at the end of its chain.
void chain_added(HashIndex* index, std::uint32_t i) {
  HashIndex::Added& a = index->added[i];
  a.next = 0;
  std::uint32_t* chain =
      index->chains + 2 * (a.bucket & (index->added_capacity - 1));
  if (chain[0] == 0) {
    chain[0] = i + 1;
  } else {
    index->added[chain[1] - 1].next = i + 1;
  }
  chain[1] = i + 1;
}

// Twice the room for added entries in `index`, and as many chains, laid
// anew in the order added; false when memory is short.
bool grow_added(SuggestWords* words, HashIndex* index) {
  using Added = HashIndex::Added;
  const std::uint32_t capacity =
      index->added_capacity == 0 ? 256 : 2 * index->added_capacity;
  auto* added = static_cast<Added*>(
      index->added == nullptr
          ? words->allocate(sizeof(Added) * capacity)
          : words->reallocate(
                index->added, sizeof(Added) * index->added_capacity,
                sizeof(Added) * index->added_count, sizeof(Added) * capacity));
  if (added == nullptr) return false;
  index->added = added;
  auto* chains = static_cast<std::uint32_t*>(
      index->chains == nullptr
          ? words->allocate(8 * std::size_t{capacity})
          : words->reallocate(index->chains,
                              8 * std::size_t{index->added_capacity}, 0,
                              8 * std::size_t{capacity}));
  if (chains == nullptr) return false;
  std::memset(chains, 0, 8 * std::size_t{capacity});
  index->chains = chains;
  index->added_capacity = capacity;
  for (std::uint32_t i = 0; i < index->added_count; ++i) chain_added(index, i);
  return true;
}

// Adds the entries of word `id` under `keys` (`count` of them) to those
// added to `index`, in the memory of `words`; false when memory is short,
// with the entries added before kept.
bool add_entries(SuggestWords* words, std::uint32_t id,
                 const std::uint64_t* keys, int count, HashIndex* index) {
  const std::uint32_t hash_mask = ~std::uint32_t{0} >> index->id_bits;
  for (int j = 0; j < count; ++j) {
    if (index->added_count == index->added_capacity &&
        !grow_added(words, index)) {
      return false;
    }
    const std::uint32_t i = index->added_count++;
    HashIndex::Added& a = index->added[i];
    a.bucket = keys[j] & index->mask;
    a.entry = ((static_cast<std::uint32_t>(keys[j] >> 40) & hash_mask)
               << index->id_bits) |
              id;
    chain_added(index, i);
  }
  return true;
}

}  // namespace

int deletion_keys(std::string_view folded, std::uint64_t* keys) {
  const int m =
      static_cast<int>(std::min<std::size_t>(folded.size(), R::kPrefix));
  std::uint64_t x = 0;
  for (int k = 0; k < m; ++k) {
    x |= std::uint64_t{static_cast<unsigned char>(folded[k])} << (8 * k);
  }
  const auto remove = [](std::uint64_t v, int k) {
    const std::uint64_t low = v & ((std::uint64_t{1} << (8 * k)) - 1);
    // The bytes above k (none when k is 7), down by one byte.
    const std::uint64_t high = k == 7 ? 0 : (v >> (8 * (k + 1))) << (8 * k);
    return low | high;
  };
  // Deleting a letter of a run gives what deleting the run's last letter
  // gives, so only that one is deleted (two of a run: its last two). Bit k
  // of `repeated`: letter k is the same as letter k + 1.
  unsigned repeated = 0;
  for (int k = 0; k + 1 < m; ++k) {
    repeated |= static_cast<unsigned>(folded[static_cast<std::size_t>(k)] ==
                                      folded[static_cast<std::size_t>(k + 1)])
                << k;
  }
  int count = 0;
  keys[count++] = x;
  for (int i = 0; i < m; ++i) {
    const std::uint64_t one = remove(x, i);
    const bool i_repeated = (repeated >> i) & 1;
    if (!i_repeated) keys[count++] = one;
    // The second deletion, at j > i in the original, is at j - 1 in `one`.
    for (int j = i + 1; j < m; ++j) {
      if (((repeated >> j) & 1) || (i_repeated && j != i + 1)) continue;
      keys[count++] = remove(one, j - 1);
    }
  }
  return count;
}

int deletion_hashes(std::string_view s, int deletions, std::uint64_t* out,
                    int max) {
  const std::size_t n = s.size();
  // One deletion from a string without a byte repeated next to itself
  // gives a different string at each place; the others are looked for.
  bool repeats = false;
  for (std::size_t k = 1; k < n; ++k) repeats |= s[k] == s[k - 1];
  const bool look = deletions >= 2 || repeats;
  constexpr std::size_t kNone = ~std::size_t{0};
  int count = 0;
  const auto add = [&](std::size_t skip1, std::size_t skip2) {
    if (count == max) return;
    // hash_bytes of the string without the bytes at skip1 and skip2.
    std::uint64_t h = kHashStart;
    for (std::size_t k = 0; k < n; ++k) {
      if (k == skip1 || k == skip2) continue;
      h = hash_byte(h, static_cast<unsigned char>(s[k]));
    }
    h = mix(h);
    if (look) {
      for (int i = 0; i < count; ++i) {
        if (out[i] == h) return;
      }
    }
    out[count++] = h;
  };
  add(kNone, kNone);
  for (std::size_t i = 0; i < n; ++i) {
    add(i, kNone);
    if (deletions >= 2) {
      for (std::size_t j = i + 1; j < n; ++j) add(i, j);
    }
  }
  return count;
}

bool shares_deletion_key(const PatternMasks& p, std::uint64_t prefix_bits,
                         std::string_view word) {
  const std::string_view r = word.substr(0, R::kPrefix);
  std::uint64_t v = prefix_bits;
  for (unsigned char c : r) {
    const std::uint64_t u = v & p.masks[c];
    v = ((v + u) | (v - u)) & prefix_bits;
  }
  // The bits left in v are the prefix's letters outside the longest common
  // subsequence: at most two of them.
  const std::uint64_t v1 = v & (v - 1);
  if ((v1 & (v1 - 1)) != 0) return false;
  const int m = std::min(p.size, R::kPrefix);
  const int common = m - (v != 0) - (v1 != 0);
  return common >= static_cast<int>(r.size()) - 2;
}

int SuggestIndexes::deletion_keys_of(const SuggestWords& words,
                                     std::uint32_t id, std::uint64_t* keys) {
  const int k = deletion_keys(words.folded(id), keys);
  for (int j = 0; j < k; ++j) keys[j] = mix(keys[j]);
  return k;
}

int SuggestIndexes::sound_keys_of(const SuggestWords& words, std::uint32_t id,
                                  std::uint64_t* keys) {
  keys[0] = mix(words.sound_key(id));
  return 1;
}

int SuggestIndexes::near_sound_keys_of(const SuggestWords& words,
                                       std::uint32_t id, std::uint64_t* keys) {
  return deletion_hashes(words.sound(id), 1, keys, kMaxKeys);
}

bool SuggestIndexes::build(SuggestWords* words) {
  tried_ = true;
  if (!words->make_sounds()) return false;
  const int blocks = words->block_count();
  const std::size_t bytes = words->memory_bytes();
  id_bits_ = 1;
  while ((std::size_t{1} << id_bits_) < words->end()) ++id_bits_;
  std::size_t most = 0;
  for (std::uint32_t id = 0; id < words->end(); id = words->next_record(id)) {
    const auto m =
        static_cast<std::size_t>(std::min(words->length(id), R::kPrefix));
    most += 1 + m + m * (m - 1) / 2;
  }
  const bool made = build_index(words, id_bits_, &deletions_, most,
                                [&](std::uint32_t id, std::uint64_t* keys) {
                                  return deletion_keys_of(*words, id, keys);
                                }) &&
                    build_index(words, id_bits_, &sounds_, words->word_count(),
                                [&](std::uint32_t id, std::uint64_t* keys) {
                                  return sound_keys_of(*words, id, keys);
                                });
  if (!made) {
    words->release_after(blocks, bytes);
    deletions_ = HashIndex();
    sounds_ = HashIndex();
    return false;
  }
  made_ = true;
  return true;
}

bool SuggestIndexes::build_near_sounds(SuggestWords* words) {
  near_sounds_tried_ = true;
  const int blocks = words->block_count();
  const std::size_t bytes = words->memory_bytes();
  std::size_t most = 0;
  for (std::uint32_t id = 0; id < words->end(); id = words->next_record(id)) {
    most += 1 + static_cast<std::size_t>(words->length(id));
  }
  near_sounds_made_ = build_index(words, id_bits_, &near_sounds_, most,
                                  [&](std::uint32_t id, std::uint64_t* keys) {
                                    return near_sound_keys_of(*words, id, keys);
                                  });
  if (!near_sounds_made_) {
    words->release_after(blocks, bytes);
    near_sounds_ = HashIndex();
  }
  return near_sounds_made_;
}

bool SuggestIndexes::add(SuggestWords* words, std::uint32_t id) {
  if (id >= (std::uint32_t{1} << id_bits_)) return false;
  std::uint64_t keys[kMaxKeys];
  int k = deletion_keys_of(*words, id, keys);
  if (!add_entries(words, id, keys, k, &deletions_)) return false;
  k = sound_keys_of(*words, id, keys);
  if (!add_entries(words, id, keys, k, &sounds_)) return false;
  if (near_sounds_made_) {
    k = near_sound_keys_of(*words, id, keys);
    if (!add_entries(words, id, keys, k, &near_sounds_)) return false;
  }
  return true;
}

long SuggestIndexes::find(const SuggestWords& words,
                          std::string_view word) const {
  // The word's whole prefix is the first of its deletion keys.
  char folded[kMaxWord];
  const std::size_t n = std::min<std::size_t>(word.size(), kMaxWord);
  for (std::size_t i = 0; i < n; ++i) {
    folded[i] =
        static_cast<char>(fold_byte(static_cast<unsigned char>(word[i])));
  }
  std::uint64_t keys[kMaxKeys];
  deletion_keys(std::string_view(folded, n), keys);
  long found = -1;
  deletions_.visit(mix(keys[0]), [&](std::uint32_t id) {
    if (found < 0 && words.written(id) == word) found = static_cast<long>(id);
  });
  return found;
}
