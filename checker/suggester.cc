#include "suggester.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "checker_words.h"

namespace {

#include "suggest_costs.inc"

// The letter's index in the cost tables; 26 for any other byte.
constexpr int kOther = 26;
inline int cost_index(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? c - 'a' : kOther;
}

// A candidate costs at most this much (about two unlikely edits) to be
// suggested.
constexpr int kMaxCost = 1800;
// The cost of a word that the dictionary writes with capitals, for a word
// typed without any: names are typed in lower case less often.
constexpr int kCapitalsCost = 120;
// What a word that sounds like the typed one (equal sound keys) is spared.
constexpr int kSoundAlikeBonus = 150;
// The cost of a SCOWL size step over the most common size (10): a word of
// size 60 costs 50 steps.
constexpr int kLevelStepCost = 8;
// The size counted for a word that the levels do not name (an accepted
// word, or a word missing from the side file).
constexpr int kUnknownLevel = 60;

constexpr int kMostCommonLevel = 10;

constexpr std::uint64_t kMix1 = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMix2 = 0xBF58476D1CE4E5B9ull;

inline std::uint64_t mix(std::uint64_t x) {
  x *= kMix1;
  x ^= x >> 29;
  x *= kMix2;
  x ^= x >> 32;
  return x;
}

// FNV-1a over the bytes of `s`.
std::uint64_t hash_bytes(std::string_view s) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

bool is_suggestable(std::string_view word) {
  if (word.empty() || word.size() > static_cast<std::size_t>(kMaxWord)) {
    return false;
  }
  for (unsigned char c : word) {
    if (!is_word_byte(c)) return false;
  }
  return true;
}

// The strings made by deleting at most two of the first kPrefix bytes of
// `folded` (the prefix itself included), each packed into a number (byte k
// in bits 8k to 8k + 7; no byte is zero, so equal numbers are equal
// strings). Returns how many, without repeats.
constexpr int kMaxDeletionKeys =
    1 + Suggester::kPrefix + Suggester::kPrefix * (Suggester::kPrefix - 1) / 2;
static_assert(Suggester::kPrefix <= 7, "a key and a deletion fit 64 bits");

int deletion_keys(std::string_view folded, std::uint64_t* keys) {
  const int m = static_cast<int>(
      std::min<std::size_t>(folded.size(), Suggester::kPrefix));
  std::uint64_t x = 0;
  for (int k = 0; k < m; ++k) {
    x |= std::uint64_t{static_cast<unsigned char>(folded[k])} << (8 * k);
  }
  const auto remove = [](std::uint64_t v, int k) {
    const std::uint64_t low = v & ((std::uint64_t{1} << (8 * k)) - 1);
    return low | ((v >> (8 * (k + 1))) << (8 * k));
  };
  int count = 0;
  const auto add = [&](std::uint64_t v) {
    for (int k = 0; k < count; ++k) {
      if (keys[k] == v) return;
    }
    keys[count++] = v;
  };
  add(x);
  for (int i = 0; i < m; ++i) {
    const std::uint64_t one = remove(x, i);
    add(one);
    // The second deletion, at j > i in the original, is at j - 1 in `one`.
    for (int j = i; j < m - 1; ++j) add(remove(one, j));
  }
  return count;
}

// The weighted edit cost of typing `typed` for the intended word `word`
// (both folded): the cheapest sequence of insertions, deletions,
// substitutions and swaps of adjacent letters, each edit at its learned
// cost. `banded` confines the alignment to at most two letters of shift.
// Returns `bound` or more when the cost is at least `bound`.
int edit_cost(std::string_view word, std::string_view typed, int bound,
              bool banded) {
  constexpr int kInf = 1 << 28;
  const int n = static_cast<int>(word.size());
  const int m = static_cast<int>(typed.size());
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  const auto* t = reinterpret_cast<const unsigned char*>(typed.data());
  int rows[3][kMaxWord + 1];
  int* before = rows[0];  // row i - 2
  int* prev = rows[1];    // row i - 1
  int* cur = rows[2];
  constexpr int kBand = 2;
  // Row 0: the typed letters all in excess.
  prev[0] = 0;
  for (int j = 1; j <= m; ++j) {
    if (banded && j > kBand) {
      prev[j] = kInf;
      continue;
    }
    const unsigned char c = t[j - 1];
    const bool doubled = (j >= 2 && t[j - 2] == c) || (n > 0 && w[0] == c);
    const int ci = cost_index(c);
    prev[j] =
        prev[j - 1] + (doubled ? kInsertCost[ci][ci] : kInsertCost[kOther][ci]);
  }
  for (int j = 0; j <= m; ++j) before[j] = kInf;
  for (int i = 1; i <= n; ++i) {
    const unsigned char c = w[i - 1];
    const int ci = cost_index(c);
    const int bi = i >= 2 ? cost_index(w[i - 2]) : kOther;
    const bool doubled_here = (i >= 2 && w[i - 2] == c) || (i < n && w[i] == c);
    const int delete_cost =
        doubled_here ? kDeleteCost[ci][ci] : kDeleteCost[bi][ci];
    const int lo = banded ? std::max(0, i - kBand) : 0;
    const int hi = banded ? std::min(m, i + kBand) : m;
    for (int j = 0; j < lo; ++j) cur[j] = kInf;
    int row_min = kInf;
    for (int j = lo; j <= hi; ++j) {
      int best = prev[j] + delete_cost;
      if (j > 0) {
        const unsigned char u = t[j - 1];
        const int ui = cost_index(u);
        best = std::min(best, prev[j - 1] + kSubstituteCost[ci][ui]);
        const bool doubled =
            u == c || (i < n && w[i] == u) || (j >= 2 && t[j - 2] == u);
        const int insert = doubled ? kInsertCost[ui][ui] : kInsertCost[ci][ui];
        best = std::min(best, cur[j - 1] + insert);
        if (i >= 2 && j >= 2 && w[i - 2] == u && c == t[j - 2] &&
            c != w[i - 2]) {
          best = std::min(best, before[j - 2] + kSwapCost[bi][ci]);
        }
      }
      cur[j] = best;
      row_min = std::min(row_min, best);
    }
    for (int j = hi + 1; j <= m; ++j) cur[j] = kInf;
    if (row_min >= bound) return bound;
    int* spare = before;
    before = prev;
    prev = cur;
    cur = spare;
  }
  return std::min(prev[m], kInf);
}

// The typed word's letters as bit masks, for unit_distance: bit j of
// masks[c] is set when letter j of the word is c.
struct PatternMasks {
  std::uint64_t masks[256];
  int size;
};

void make_masks(std::string_view folded, PatternMasks* p) {
  std::memset(p->masks, 0, sizeof p->masks);
  for (std::size_t j = 0; j < folded.size(); ++j) {
    p->masks[static_cast<unsigned char>(folded[j])] |= std::uint64_t{1} << j;
  }
  p->size = static_cast<int>(folded.size());
}

// The number of edits (insertion, deletion, substitution, swap of adjacent
// letters; each letter edited once) between the word of `p` and `word`,
// a column of the edit table at a time as bits (the bit-parallel
// computation of Myers, with Hyyro's swap).
int unit_distance(const PatternMasks& p, std::string_view word) {
  const int m = p.size;
  if (m == 0) return static_cast<int>(word.size());
  const std::uint64_t all =
      m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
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
    hp = ((hp << 1) | 1) & all;
    hn = (hn << 1) & all;
    vp = (hn | ~(d0 | hp)) & all;
    vn = hp & d0;
    pm_before = pm;
  }
  return score;
}

void* malloc_block(std::size_t bytes, void*) { return std::malloc(bytes); }
void free_block(void* block, void*) { std::free(block); }

}  // namespace

SuggestMemory default_suggest_memory() {
  return SuggestMemory{malloc_block, free_block, nullptr};
}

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

std::uint32_t sound_key(std::string_view folded) {
  // The symbols: consonant sounds as letters (X for sh and ch, 0 for th),
  // 'A' for a run of vowels.
  char out[2 * kMaxWord + 2];
  int n = 0;
  const auto emit = [&](char s) {
    if (n > 0 && out[n - 1] == s) return;  // doubled sounds are one
    out[n++] = s;
  };
  const std::size_t size = folded.size();
  const auto at = [&](std::size_t k) -> char {
    return k < size ? folded[k] : '\0';
  };
  const auto vowel = [](char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
  };
  const auto front = [](char c) { return c == 'e' || c == 'i' || c == 'y'; };
  std::size_t k = 0;
  // Silent first letters.
  if (size >= 2) {
    const char a = folded[0];
    const char b = folded[1];
    if ((a == 'k' && b == 'n') || (a == 'g' && b == 'n') ||
        (a == 'p' && b == 'n') || (a == 'w' && b == 'r') ||
        (a == 'p' && b == 's')) {
      k = 1;
    } else if (a == 'w' && b == 'h') {
      emit('w');
      k = 2;
    }
  }
  if (k == 0 && at(0) == 'x') {
    emit('s');
    k = 1;
  }
  for (; k < size; ++k) {
    const char c = folded[k];
    const char next = at(k + 1);
    switch (c) {
      case 'a':
      case 'e':
      case 'i':
      case 'o':
      case 'u':
        // A final e after a consonant is silent.
        if (c == 'e' && k + 1 == size && k >= 2 && !vowel(at(k - 1))) break;
        emit('A');
        break;
      case 'y':
        emit(vowel(next) ? 'y' : 'A');
        break;
      case 'b':
        if (!(k + 1 == size && k > 0 && at(k - 1) == 'm')) emit('b');
        break;
      case 'c':
        if (next == 'h') {
          emit('X');
          ++k;
        } else if (front(next)) {
          if (!(k > 0 && at(k - 1) == 's')) emit('s');
        } else {
          emit('k');
          if (next == 'k' || next == 'q') ++k;
        }
        break;
      case 'd':
        if (next == 'g' && front(at(k + 2))) {
          emit('j');
          ++k;
        } else {
          emit('t');
        }
        break;
      case 'g':
        if (next == 'h') {
          if (k == 0) {
            emit('k');
          } else if (!vowel(at(k + 2))) {
            // Silent, as in night and though.
          } else {
            emit('k');
          }
          ++k;
        } else if (next == 'n' &&
                   (k + 2 == size || (at(k + 2) == 'e' && at(k + 3) == 'd'))) {
          // Silent, as in sign and signed.
        } else if (front(next)) {
          emit('j');
        } else {
          emit('k');
        }
        break;
      case 'h':
        if ((k == 0 || vowel(at(k - 1))) && vowel(next)) emit('h');
        break;
      case 'k':
      case 'q':
        emit('k');
        if (c == 'q' && next == 'u') ++k;
        break;
      case 'p':
        if (next == 'h') {
          emit('f');
          ++k;
        } else {
          emit('p');
        }
        break;
      case 's':
        if (next == 'h') {
          emit('X');
          ++k;
        } else if (next == 'i' && (at(k + 2) == 'o' || at(k + 2) == 'a')) {
          emit('X');
        } else {
          emit('s');
        }
        break;
      case 't':
        if (next == 'h') {
          emit('0');
          ++k;
        } else if (next == 'i' && (at(k + 2) == 'o' || at(k + 2) == 'a')) {
          emit('X');
        } else if (next == 'c' && at(k + 2) == 'h') {
          // The t of tch.
        } else {
          emit('t');
        }
        break;
      case 'v':
        emit('f');
        break;
      case 'w':
        if (vowel(next)) emit('w');
        break;
      case 'x':
        emit('k');
        emit('s');
        break;
      case 'z':
        emit('s');
        break;
      default:
        emit(c);
        break;
    }
  }
  return static_cast<std::uint32_t>(
      mix(hash_bytes(std::string_view(out, static_cast<std::size_t>(n)))));
}

Suggester::Suggester(SuggestMemory memory) : memory_(memory) {}

Suggester::~Suggester() { release_all(); }

void* Suggester::allocate(std::size_t bytes) {
  if (block_count_ == block_capacity_) {
    const int capacity = block_capacity_ == 0 ? 16 : 2 * block_capacity_;
    auto* grown = static_cast<void**>(memory_.allocate(
        sizeof(void*) * static_cast<std::size_t>(capacity), memory_.context));
    if (grown == nullptr) return nullptr;
    if (blocks_ != nullptr) {
      std::memcpy(grown, blocks_,
                  sizeof(void*) * static_cast<std::size_t>(block_count_));
      memory_.release(blocks_, memory_.context);
    }
    blocks_ = grown;
    block_capacity_ = capacity;
  }
  void* block = memory_.allocate(bytes == 0 ? 1 : bytes, memory_.context);
  if (block == nullptr) return nullptr;
  blocks_[block_count_++] = block;
  return block;
}

void Suggester::release_all() {
  for (int i = 0; i < block_count_; ++i) {
    memory_.release(blocks_[i], memory_.context);
  }
  if (blocks_ != nullptr) memory_.release(blocks_, memory_.context);
  blocks_ = nullptr;
  block_count_ = 0;
  block_capacity_ = 0;
  words_ = 0;
  text_ = nullptr;
  offsets_ = nullptr;
  lengths_ = nullptr;
  levels_ = nullptr;
  has_levels_ = false;
  sound_keys_ = nullptr;
  stamps_ = nullptr;
  starts_ = nullptr;
  entries_ = nullptr;
  sound_starts_ = nullptr;
  sound_entries_ = nullptr;
}

bool Suggester::add_word(std::string_view word, std::size_t* at) {
  const std::size_t id = words_;
  offsets_[id] = static_cast<std::uint32_t>(*at);
  lengths_[id] = static_cast<std::uint8_t>(word.size());
  for (std::size_t k = 0; k < word.size(); ++k) {
    text_[*at + k] =
        static_cast<char>(fold_byte(static_cast<unsigned char>(word[k])));
  }
  std::memcpy(text_ + *at + word.size(), word.data(), word.size());
  *at += 2 * word.size();
  levels_[id] = 0;
  ++words_;
  return true;
}

bool Suggester::load(DictStream& dict, const std::string_view* accepted,
                     std::size_t count, DictStream* levels) {
  release_all();
  // Counts first, so that each array is allocated once.
  std::size_t n = 0;
  std::size_t bytes = 0;
  DictToken token;
  std::uint64_t pos = 0;
  while (dict.next_token(&pos, &token)) {
    if (!token.cut && is_suggestable(token.word)) {
      ++n;
      bytes += 2 * token.word.size();
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (is_suggestable(accepted[i])) {
      ++n;
      bytes += 2 * accepted[i].size();
    }
  }
  if (n == 0 || n >= (std::size_t{1} << 28) ||
      bytes >= (std::size_t{1} << 32)) {
    return false;
  }
  text_ = static_cast<char*>(allocate(bytes));
  offsets_ = static_cast<std::uint32_t*>(allocate(4 * n));
  lengths_ = static_cast<std::uint8_t*>(allocate(n));
  levels_ = static_cast<std::uint8_t*>(allocate(n));
  sound_keys_ = static_cast<std::uint32_t*>(allocate(4 * n));
  stamps_ = static_cast<std::uint32_t*>(allocate(4 * n));
  // The words by their written form, while loading: open addressing, each
  // cell id + 1 (0: empty).
  std::size_t cells = 2;
  while (cells < 2 * n) cells *= 2;
  auto* by_word =
      static_cast<std::uint32_t*>(memory_.allocate(4 * cells, memory_.context));
  if (text_ == nullptr || offsets_ == nullptr || lengths_ == nullptr ||
      levels_ == nullptr || sound_keys_ == nullptr || stamps_ == nullptr ||
      by_word == nullptr) {
    if (by_word != nullptr) memory_.release(by_word, memory_.context);
    release_all();
    return false;
  }
  std::memset(by_word, 0, 4 * cells);
  const std::size_t cell_mask = cells - 1;
  // The id of `word` as written, or -1; `*cell` is where it is or would go.
  const auto find = [&](std::string_view word, std::size_t* cell) {
    std::size_t c = hash_bytes(word) & cell_mask;
    while (by_word[c] != 0) {
      if (written(by_word[c] - 1) == word) {
        *cell = c;
        return static_cast<long>(by_word[c] - 1);
      }
      c = (c + 1) & cell_mask;
    }
    *cell = c;
    return -1L;
  };
  std::size_t at = 0;
  const auto add = [&](std::string_view word) {
    std::size_t cell;
    if (find(word, &cell) >= 0) return;  // a repeated word
    by_word[cell] = static_cast<std::uint32_t>(words_ + 1);
    add_word(word, &at);
  };
  pos = 0;
  while (dict.next_token(&pos, &token)) {
    if (!token.cut && is_suggestable(token.word)) add(token.word);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (is_suggestable(accepted[i])) add(accepted[i]);
  }
  if (levels != nullptr) {
    has_levels_ = true;
    pos = 0;
    long id = -1;  // the word of the line being read
    while (levels->next_token(&pos, &token)) {
      std::string_view t = token.word;
      int size = 0;
      bool number = !t.empty() && t.size() <= 3;
      for (unsigned char c : t) {
        if (c < '0' || c > '9') number = false;
      }
      if (number && id >= 0) {
        for (unsigned char c : t) size = 10 * size + (c - '0');
        if (size >= 1 && size <= 255) {
          levels_[id] = static_cast<std::uint8_t>(size);
        }
        id = -1;
      } else {
        std::size_t cell;
        id = token.cut ? -1 : find(t, &cell);
      }
    }
  }
  memory_.release(by_word, memory_.context);
  for (std::size_t i = 0; i < words_; ++i) {
    sound_keys_[i] = sound_key(folded(static_cast<std::uint32_t>(i)));
    stamps_[i] = 0;
  }
  query_ = 0;
  if (!build_indexes()) {
    release_all();
    return false;
  }
  return true;
}

bool Suggester::build_indexes() {
  id_bits_ = 1;
  while ((std::size_t{1} << id_bits_) < words_) ++id_bits_;
  // Deletion keys: at most kMaxDeletionKeys a word; about four entries a
  // bucket.
  std::size_t most = 0;
  for (std::size_t i = 0; i < words_; ++i) {
    const std::size_t m = std::min<std::size_t>(lengths_[i], kPrefix);
    most += 1 + m + m * (m - 1) / 2;
  }
  std::size_t buckets = 1;
  while (buckets < most / 4) buckets *= 2;
  bucket_mask_ = buckets - 1;
  starts_ = static_cast<std::uint32_t*>(allocate(4 * (buckets + 1)));
  if (starts_ == nullptr) return false;
  std::memset(starts_, 0, 4 * (buckets + 1));
  std::uint64_t keys[kMaxDeletionKeys];
  std::size_t total = 0;
  for (std::size_t i = 0; i < words_; ++i) {
    const int k = deletion_keys(folded(static_cast<std::uint32_t>(i)), keys);
    for (int j = 0; j < k; ++j) ++starts_[(mix(keys[j]) & bucket_mask_) + 1];
    total += static_cast<std::size_t>(k);
  }
  entries_ = static_cast<std::uint32_t*>(allocate(4 * total));
  if (entries_ == nullptr) return false;
  for (std::size_t b = 0; b < buckets; ++b) starts_[b + 1] += starts_[b];
  // Fills each bucket from its start; starts_[b] moves to the end of b,
  // which is the start of b + 1, so the shift below restores the starts.
  const std::uint32_t hash_mask =
      id_bits_ >= 32 ? 0 : (~std::uint32_t{0} >> id_bits_);
  for (std::size_t i = 0; i < words_; ++i) {
    const int k = deletion_keys(folded(static_cast<std::uint32_t>(i)), keys);
    for (int j = 0; j < k; ++j) {
      const std::uint64_t h = mix(keys[j]);
      const std::uint32_t bits =
          static_cast<std::uint32_t>(h >> 40) & hash_mask;
      entries_[starts_[h & bucket_mask_]++] =
          (bits << id_bits_) | static_cast<std::uint32_t>(i);
    }
  }
  for (std::size_t b = buckets; b > 0; --b) starts_[b] = starts_[b - 1];
  starts_[0] = 0;

  // The sound keys, one entry a word.
  std::size_t sound_buckets = 1;
  while (sound_buckets < words_ / 2) sound_buckets *= 2;
  sound_mask_ = sound_buckets - 1;
  sound_starts_ =
      static_cast<std::uint32_t*>(allocate(4 * (sound_buckets + 1)));
  sound_entries_ = static_cast<std::uint32_t*>(allocate(4 * words_));
  if (sound_starts_ == nullptr || sound_entries_ == nullptr) return false;
  std::memset(sound_starts_, 0, 4 * (sound_buckets + 1));
  for (std::size_t i = 0; i < words_; ++i) {
    ++sound_starts_[(mix(sound_keys_[i]) & sound_mask_) + 1];
  }
  for (std::size_t b = 0; b < sound_buckets; ++b) {
    sound_starts_[b + 1] += sound_starts_[b];
  }
  for (std::size_t i = 0; i < words_; ++i) {
    sound_entries_[sound_starts_[mix(sound_keys_[i]) & sound_mask_]++] =
        static_cast<std::uint32_t>(i);
  }
  for (std::size_t b = sound_buckets; b > 0; --b) {
    sound_starts_[b] = sound_starts_[b - 1];
  }
  sound_starts_[0] = 0;
  return true;
}

int Suggester::prior(std::uint32_t id) const {
  if (!has_levels_) return 0;
  const int level = levels_[id] == 0 ? kUnknownLevel : levels_[id];
  return kLevelStepCost * std::max(0, level - kMostCommonLevel);
}

void Suggester::consider(std::uint32_t id, std::string_view typed_folded,
                         std::uint32_t typed_key, bool typed_lower,
                         bool banded) {
  int extra = prior(id);
  if (typed_lower) {
    const std::string_view w = written(id);
    for (unsigned char c : w) {
      if (c >= 'A' && c <= 'Z') {
        extra += kCapitalsCost;
        break;
      }
    }
  }
  if (sound_keys_[id] == typed_key) extra -= kSoundAlikeBonus;
  int bound = kMaxCost;
  if (kept_count_ == kKept)
    bound = std::min(bound, kept_[kKept - 1].score - extra + 1);
  if (bound <= 0) return;
  const int cost = edit_cost(folded(id), typed_folded, bound, banded);
  if (cost >= bound) return;
  const Candidate c{cost + extra, id};
  const auto before = [](const Candidate& a, const Candidate& b) {
    return a.score < b.score || (a.score == b.score && a.id < b.id);
  };
  if (kept_count_ == kKept && !before(c, kept_[kKept - 1])) return;
  int k = kept_count_ < kKept ? kept_count_++ : kKept - 1;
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
  if (++query_ == 0) {
    std::memset(stamps_, 0, 4 * words_);
    query_ = 1;
  }
  kept_count_ = 0;
  const std::uint32_t key = sound_key(q);
  const bool typed_lower = !has_upper;

  PatternMasks masks;
  make_masks(q, &masks);
  std::uint64_t keys[kMaxDeletionKeys];
  const int k = deletion_keys(q, keys);
  const std::uint32_t id_mask = (std::uint32_t{1} << id_bits_) - 1;
  const std::uint32_t hash_mask =
      id_bits_ >= 32 ? 0 : (~std::uint32_t{0} >> id_bits_);
  const int qn = static_cast<int>(q.size());
  for (int j = 0; j < k; ++j) {
    const std::uint64_t h = mix(keys[j]);
    const std::uint32_t bits = static_cast<std::uint32_t>(h >> 40) & hash_mask;
    const std::uint32_t end = starts_[(h & bucket_mask_) + 1];
    for (std::uint32_t e = starts_[h & bucket_mask_]; e < end; ++e) {
      const std::uint32_t entry = entries_[e];
      if ((entry >> id_bits_) != bits) continue;
      const std::uint32_t id = entry & id_mask;
      if (stamps_[id] == query_) continue;
      stamps_[id] = query_;
      const int d = static_cast<int>(lengths_[id]) - qn;
      if (d > 2 || d < -2) continue;
      if (unit_distance(masks, folded(id)) > 3) continue;
      consider(id, q, key, typed_lower, true);
    }
  }
  const std::uint32_t sb = static_cast<std::uint32_t>(mix(key) & sound_mask_);
  for (std::uint32_t e = sound_starts_[sb]; e < sound_starts_[sb + 1]; ++e) {
    const std::uint32_t id = sound_entries_[e];
    if (sound_keys_[id] != key || stamps_[id] == query_) continue;
    stamps_[id] = query_;
    consider(id, q, key, typed_lower, false);
  }

  const bool all_capitals = has_upper && !has_lower && typed.size() > 1;
  const bool first_capital =
      typed[0] >= 'A' && typed[0] <= 'Z' && !all_capitals;
  for (int i = 0; i < kept_count_ && out->count() < max; ++i) {
    const std::string_view w = written(kept_[i].id);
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
