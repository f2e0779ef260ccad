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

using R = SuggestRules;
// The most keys a word has in an index, and that a query looks up.
constexpr int kMaxKeys = 64;
constexpr int kMaxQueryKeys =
    1 + kMaxSoundString + kMaxSoundString * (kMaxSoundString - 1) / 2;

// A record: the word's length, its SCOWL size, whether it has capitals, the
// offset of its sound entry (4 bytes), its sound key (4 bytes, beside the
// rest for the ranking), then the folded word and, when it has capitals,
// the word as written. A sound entry: the length of the sound string, the
// sound string (two symbols a letter at most).
constexpr std::size_t kRecordHead = 11;
constexpr std::size_t record_size(int length, bool capitals) {
  return kRecordHead + static_cast<std::size_t>(capitals ? 2 * length : length);
}
constexpr std::size_t kSoundHead = 1;
constexpr std::size_t most_sound_entry(int length) {
  return kSoundHead + 2 * static_cast<std::size_t>(length);
}
// Ids (record offsets) take at most this many bits of an index entry.
constexpr int kMaxIdBits = 26;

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
constexpr std::uint64_t kHashStart = 0xCBF29CE484222325ull;
constexpr std::uint64_t kHashFactor = 0x100000001B3ull;
std::uint64_t hash_bytes(std::string_view s) {
  std::uint64_t h = kHashStart;
  for (unsigned char c : s) {
    h ^= c;
    h *= kHashFactor;
  }
  return h;
}

// The size of the record of `word`, or 0 when it is not suggestable.
std::size_t suggestable_size(std::string_view word) {
  if (word.empty() || word.size() > static_cast<std::size_t>(kMaxWord)) {
    return 0;
  }
  bool word_bytes = true;
  bool capitals = false;
  for (unsigned char c : word) {
    word_bytes &= is_word_byte(c);
    capitals |= c >= 'A' && c <= 'Z';
  }
  return word_bytes ? record_size(static_cast<int>(word.size()), capitals) : 0;
}

// The strings made by deleting at most two of the first kPrefix bytes of
// `folded` (the prefix itself included), each packed into a number (byte k
// in bits 8k to 8k + 7; no byte is zero, so equal numbers are equal
// strings). Returns how many; a string may come more than once.
constexpr int kMaxDeletionKeys =
    1 + R::kPrefix + R::kPrefix * (R::kPrefix - 1) / 2;
static_assert(R::kPrefix <= 8, "a key fits 64 bits");
static_assert(kMaxDeletionKeys <= kMaxKeys);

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

// The hashes of `s` and of the strings made by deleting up to `deletions`
// (1 or 2) of its bytes, without repeats; at most `max` of them.
// REQUIRES: s.size() <= kMaxSoundString.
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
      h ^= static_cast<unsigned char>(s[k]);
      h *= kHashFactor;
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

// The bits set in x, counted in a few instructions (std::popcount is a
// call on targets built without an instruction for it).
inline int count_bits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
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

// edit_distance between the word of `p` and `word`, a column of the edit
// table at a time as bits (the bit-parallel computation of Myers, with
// Hyyro's swap of adjacent letters).
// REQUIRES: the word of `p` is at most 63 bytes.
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
    hp = ((hp << 1) | 1) & all;
    hn = (hn << 1) & all;
    vp = (hn | ~(d0 | hp)) & all;
    vn = hp & d0;
    pm_before = pm;
  }
  return score;
}

// The length of the longest common subsequence of the word of `p` and
// `word`, a row at a time as bits (the bit-parallel computation of Allison
// and Dix).
int common_length(const PatternMasks& p, std::string_view word) {
  const std::uint64_t all =
      p.size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << p.size) - 1;
  std::uint64_t v = all;
  for (unsigned char c : word) {
    const std::uint64_t u = v & p.masks[c];
    v = ((v + u) | (v - u)) & all;
  }
  return p.size - count_bits(v);
}

// Whether the first kPrefix letters of the word of `p` (its bits
// `prefix_bits`) and of `word` have a common subsequence at most two
// letters shorter than each: whether deletion_keys of the two share a
// key.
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

void* malloc_block(std::size_t bytes, void*) { return std::malloc(bytes); }
void free_block(void* block, void*) { std::free(block); }

}  // namespace

SuggestMemory default_suggest_memory() {
  return SuggestMemory{malloc_block, free_block, nullptr};
}

// Compares the exact bytes of the words already held, so "Polish" and "polish" both fit but a
// second "POLISH" is refused. The size test keeps the copy within one row; the length is stored
// apart because no terminator is written.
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

namespace {

// Passes the sound symbols of `folded` in order to `sink(symbol)` (a
// doubled sound twice), which returns false to end the walk.
template <typename Sink>
void walk_sounds(std::string_view folded, Sink sink) {
  bool going = true;
  const auto emit = [&](char s) {
    if (going) going = sink(s);
  };
  const std::size_t size =
      std::min(folded.size(), static_cast<std::size_t>(kMaxWord));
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
  for (; k < size && going; ++k) {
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
}

// Whether the sound string of `folded` is `sound`: its symbols are compared
// as they come, so that most words are told apart by their first sounds.
bool has_sound_string(std::string_view folded, std::string_view sound) {
  std::size_t n = 0;
  bool same = true;
  walk_sounds(folded, [&](char s) {
    if (n > 0 && sound[n - 1] == s) return true;  // doubled sounds are one
    if (n == sound.size() || sound[n] != s) return same = false;
    ++n;
    return true;
  });
  return same && n == sound.size();
}

// Whether the string of `p` and the sound string of `folded` have a common
// subsequence at most two symbols shorter than the first and one shorter
// than the second. The sound string is compared as it comes, and left once
// two of its symbols are outside the longest common subsequence so far.
bool sounds_near(const PatternMasks& p, std::string_view folded) {
  const std::uint64_t all =
      p.size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << p.size) - 1;
  std::uint64_t v = all;
  int n = 0;
  char last = 0;
  bool near = true;
  walk_sounds(folded, [&](char s) {
    if (n > 0 && last == s) return true;  // doubled sounds are one
    last = s;
    ++n;
    const std::uint64_t u = v & p.masks[static_cast<unsigned char>(s)];
    v = ((v + u) | (v - u)) & all;
    if (n - (p.size - count_bits(v)) > 1) near = false;
    return near;
  });
  return near && p.size - count_bits(v) >= p.size - 2;
}

}  // namespace

int sound_string(std::string_view folded, char* out) {
  int n = 0;
  walk_sounds(folded, [&](char s) {
    if (n == 0 || out[n - 1] != s) out[n++] = s;  // doubled sounds are one
    return true;
  });
  return n;
}

// The typed word as edit_cost reads it, made once a query.
struct TypedLetters {
  int size;
  unsigned char bytes[kMaxWord];
  std::uint8_t codes[kMaxWord];  // cost_index of each byte
  // The cost of each letter typed in excess when it doubles the letter
  // typed before it (or the intended letters beside it).
  std::uint16_t doubled_cost[kMaxWord];
  bool doubles_typed[kMaxWord];  // the same as the letter typed before
};

namespace {

void prepare_typed(std::string_view typed, TypedLetters* t) {
  t->size = static_cast<int>(std::min(typed.size(), std::size_t{kMaxWord}));
  for (int j = 0; j < t->size; ++j) {
    const auto c =
        static_cast<unsigned char>(typed[static_cast<std::size_t>(j)]);
    t->bytes[j] = c;
    t->codes[j] = static_cast<std::uint8_t>(cost_index(c));
    t->doubled_cost[j] = kInsertCost[t->codes[j]][t->codes[j]];
    t->doubles_typed[j] = j > 0 && t->bytes[j - 1] == c;
  }
}

int weighted_cost(std::string_view word, const TypedLetters& typed, int bound,
                  int band) {
  constexpr int kInf = 1 << 28;
  const int n = static_cast<int>(word.size());
  const int m = typed.size;
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  const unsigned char* t = typed.bytes;
  int rows[3][kMaxWord + 2];
  int* before = rows[0];  // row i - 2
  int* prev = rows[1];    // row i - 1
  int* cur = rows[2];
  const int reach = band >= 0 ? band : kMaxWord;
  // The last cell lies outside the band.
  if (m - n > reach || n - m > reach) return bound;
  // Row 0: the typed letters all in excess.
  prev[0] = 0;
  for (int j = 1; j <= m; ++j) {
    if (j > reach) {
      prev[j] = kInf;
      continue;
    }
    const bool doubled =
        typed.doubles_typed[j - 1] || (n > 0 && w[0] == t[j - 1]);
    prev[j] = prev[j - 1] + (doubled ? typed.doubled_cost[j - 1]
                                     : kInsertCost[kOther][typed.codes[j - 1]]);
  }
  for (int j = 0; j <= m; ++j) before[j] = kInf;
  int prev_min = 0;  // of row 0
  for (int i = 1; i <= n; ++i) {
    const unsigned char c = w[i - 1];
    const int next = i < n ? w[i] : -1;
    const int ci = cost_index(c);
    const int bi = i >= 2 ? cost_index(w[i - 2]) : kOther;
    const bool doubled_here = (i >= 2 && w[i - 2] == c) || next == c;
    const int delete_cost =
        doubled_here ? kDeleteCost[ci][ci] : kDeleteCost[bi][ci];
    const std::uint16_t* substitute = kSubstituteCost[ci];
    const std::uint16_t* insert = kInsertCost[ci];
    const int swap = kSwapCost[bi][ci];
    const unsigned char c_before = i >= 2 ? w[i - 2] : 0;
    const int lo = std::max(0, i - reach);
    const int hi = std::min(m, i + reach);
    // Only the cells beside the band are read outside it.
    if (lo > 0) cur[lo - 1] = kInf;
    int row_min = kInf;
    int j = lo;
    if (j == 0) {
      cur[0] = prev[0] + delete_cost;
      row_min = cur[0];
      j = 1;
    }
    for (; j <= hi; ++j) {
      const unsigned char u = t[j - 1];
      const int ui = typed.codes[j - 1];
      int best = prev[j] + delete_cost;
      best = std::min(best, prev[j - 1] + (u == c ? 0 : substitute[ui]));
      const bool doubled = u == c || u == next || typed.doubles_typed[j - 1];
      best = std::min(best, cur[j - 1] + (doubled ? typed.doubled_cost[j - 1]
                                                  : insert[ui]));
      if (j >= 2 && u == c_before && c == t[j - 2] && c != c_before) {
        best = std::min(best, before[j - 2] + swap);
      }
      cur[j] = best;
      row_min = std::min(row_min, best);
    }
    if (hi < m) cur[hi + 1] = kInf;
    // A swap reaches two rows on: the cost is `bound` or more once two rows
    // are.
    if (row_min >= bound && prev_min >= bound) return bound;
    prev_min = row_min;
    int* spare = before;
    before = prev;
    prev = cur;
    cur = spare;
  }
  return prev[m] >= kInf ? bound : std::min(prev[m], bound);
}

}  // namespace

int edit_cost(std::string_view word, std::string_view typed, int bound,
              int band) {
  if (word.size() > static_cast<std::size_t>(kMaxWord) ||
      typed.size() > static_cast<std::size_t>(kMaxWord)) {
    return bound;
  }
  TypedLetters t;
  prepare_typed(typed, &t);
  return weighted_cost(word, t, bound, band);
}

int edit_distance(std::string_view word, std::string_view typed) {
  if (typed.size() > 63) return -1;
  PatternMasks p;
  make_masks(typed, &p);
  return unit_distance(p, word);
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
  memory_bytes_ += bytes;
  return block;
}

void Suggester::release_after(int kept_blocks, std::size_t kept_bytes) {
  for (int i = kept_blocks; i < block_count_; ++i) {
    memory_.release(blocks_[i], memory_.context);
  }
  block_count_ = std::min(block_count_, kept_blocks);
  memory_bytes_ = kept_bytes;
}

void Suggester::release_all() {
  for (int i = 0; i < block_count_; ++i) {
    memory_.release(blocks_[i], memory_.context);
  }
  if (blocks_ != nullptr) memory_.release(blocks_, memory_.context);
  blocks_ = nullptr;
  block_count_ = 0;
  block_capacity_ = 0;
  memory_bytes_ = 0;
  word_count_ = 0;
  records_ = nullptr;
  record_bytes_ = 0;
  has_levels_ = false;
  sounds_made_ = false;
  sounds_tried_ = false;
  sound_block_ = nullptr;
  queries_ = 0;
  indexes_made_ = false;
  indexes_tried_ = false;
  deletions_ = HashIndex();
  sounds_ = HashIndex();
  near_sounds_ = HashIndex();
  near_sounds_tried_ = false;
  near_sounds_made_ = false;
  seen_ = nullptr;
  further_ = nullptr;
}

std::uint32_t Suggester::sound_key(std::uint32_t id) const {
  std::uint32_t key;
  std::memcpy(&key, records_ + id + 7, sizeof key);
  return key;
}

std::string_view Suggester::folded(std::uint32_t id) const {
  return std::string_view(records_ + id + kRecordHead,
                          static_cast<std::size_t>(length(id)));
}

std::string_view Suggester::sound(std::uint32_t id) const {
  const auto n = static_cast<std::size_t>(length(id));
  static_cast<void>(n);
  const char* e = sound_entry(id);
  return std::string_view(e + kSoundHead, static_cast<unsigned char>(e[0]));
}

std::uint32_t Suggester::next_record(std::uint32_t id) const {
  return id + static_cast<std::uint32_t>(
                  record_size(length(id), records_[id + 2] != 0));
}

std::string_view Suggester::written(std::uint32_t id) const {
  const auto n = static_cast<std::size_t>(length(id));
  return std::string_view(
      records_ + id + kRecordHead + (records_[id + 2] ? n : 0), n);
}

namespace {

// The sound key of a folded word: a hash of its sound string, and the
// string itself in `sound`.
std::uint64_t sound_hash(std::string_view folded, char* sound, int* size) {
  *size = sound_string(folded, sound);
  return mix(
      hash_bytes(std::string_view(sound, static_cast<std::size_t>(*size))));
}

// Calls f(word, cut) for each white-space-delimited token of `stream` (its
// bytes up to a NUL byte, cut when the window held only its start): in one
// pass over the bytes when the stream holds them all.
template <typename F>
void each_token(DictStream& stream, F f) {
  if (!stream.windowed()) {
    const std::string_view bytes = stream.held_bytes();
    const bool nul = stream.may_hold_nul();
    std::uint64_t pos = 0;
    std::string_view token;
    while (read_token(bytes, &pos, &token)) {
      f(nul ? word_of_token(token) : token, false);
    }
    return;
  }
  DictToken token;
  std::uint64_t pos = 0;
  while (stream.next_token(&pos, &token)) f(token.word, token.cut);
}

// The accepted words that are looked for one by one among the others when
// the dictionary is in order; more are looked for by hash.
constexpr std::size_t kMaxAcceptedScanned = 64;

}  // namespace

bool Suggester::make_sounds() {
  if (sounds_made_ || sounds_tried_) return sounds_made_;
  sounds_tried_ = true;
  std::size_t most = 0;
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    most += most_sound_entry(length(id));
  }
  char* block = static_cast<char*>(allocate(most));
  if (block == nullptr) return false;
  std::size_t at = 0;
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    char* e = block + at;
    int size;
    const auto key = static_cast<std::uint32_t>(
        sound_hash(folded(id), e + kSoundHead, &size));
    std::memcpy(records_ + id + 7, &key, sizeof key);
    e[0] = static_cast<char>(size);
    const auto offset = static_cast<std::uint32_t>(at);
    std::memcpy(records_ + id + 3, &offset, sizeof offset);
    at += kSoundHead + static_cast<std::size_t>(size);
  }
  sound_block_ = block;
  sounds_made_ = true;
  return true;
}

const char* Suggester::sound_entry(std::uint32_t id) const {
  std::uint32_t offset;
  std::memcpy(&offset, records_ + id + 3, sizeof offset);
  return sound_block_ + offset;
}

bool Suggester::sounds_as(std::uint32_t id, std::string_view sound_string,
                          std::uint32_t key) const {
  if (sounds_made_) return sound_key(id) == key && sound(id) == sound_string;
  return has_sound_string(folded(id), sound_string);
}

std::size_t Suggester::write_record(std::string_view word) {
  char* r = records_ + record_bytes_;
  r[0] = static_cast<char>(word.size());
  std::memset(r + 1, 0, kRecordHead - 1);  // no level, no sound yet
  char* f = r + kRecordHead;
  bool capitals = false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    const auto c = static_cast<unsigned char>(word[k]);
    f[k] = static_cast<char>(fold_byte(c));
    capitals |= f[k] != word[k];
  }
  if (capitals) {
    r[2] = 1;
    std::memcpy(f + word.size(), word.data(), word.size());
  }
  return record_size(static_cast<int>(word.size()), capitals);
}

bool Suggester::load(DictStream& dict, const std::string_view* accepted,
                     std::size_t count, DictStream* levels) {
  release_all();
  // Each block is allocated once: for bytes held whole, as large as their
  // words could need (a word of L bytes and the byte after it take L + 1
  // bytes and need at most 6.5 (L + 1) bytes of record, of which only
  // those written are touched); else as the words need, counted first.
  std::size_t n = 0;
  std::size_t bytes = 0;
  const auto count_word = [&](std::string_view word) {
    const std::size_t size = suggestable_size(word);
    n += size != 0;
    bytes += size;
  };
  for (std::size_t i = 0; i < count; ++i) count_word(accepted[i]);
  constexpr std::size_t kMostBytes = std::size_t{1} << kMaxIdBits;
  // At most this many words, with at most 13 bytes of record for each.
  static_assert(record_size(1, true) == 13);
  const std::size_t most_words = (dict.held_bytes().size() + 2) / 2;
  if (!dict.windowed() && bytes < kMostBytes &&
      most_words < (kMostBytes - bytes) / 13) {
    n += most_words;
    bytes += 13 * most_words;
  } else {
    each_token(dict, [&](std::string_view word, bool cut) {
      if (!cut) count_word(word);
    });
    if (n == 0 || bytes >= kMostBytes) return false;
  }
  records_ = static_cast<char*>(allocate(bytes));
  seen_ = static_cast<std::uint64_t*>(allocate(8 * kSeenSlots));
  further_ = static_cast<Further*>(allocate(sizeof(Further) * kMaxFurther));
  // The ids in the order of loading, while loading.
  auto* order =
      static_cast<std::uint32_t*>(memory_.allocate(4 * n, memory_.context));
  if (records_ == nullptr || seen_ == nullptr || further_ == nullptr ||
      order == nullptr) {
    if (order != nullptr) memory_.release(order, memory_.context);
    release_all();
    return false;
  }
  std::memset(seen_, 0, 8 * kSeenSlots);

  // A word repeated is loaded once. While the dictionary's words come in
  // its order (compare_words), a repeat can only stand among the words
  // equal to the last one with case folded, and a word is found by binary
  // search; a dictionary out of order has its words put in a hash table,
  // open addressing, each cell id + 1 (0: empty).
  std::uint32_t* by_word = nullptr;
  std::size_t cell_mask = 0;
  // The id of `word` in the table, or -1; `*cell` is where it is or would
  // go.
  const auto hashed_find = [&](std::string_view word, std::size_t* cell) {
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
  const auto make_table = [&] {
    std::size_t cells = 2;
    while (cells < 2 * n) cells *= 2;
    by_word = static_cast<std::uint32_t*>(
        memory_.allocate(4 * cells, memory_.context));
    if (by_word == nullptr) return false;
    std::memset(by_word, 0, 4 * cells);
    cell_mask = cells - 1;
    for (std::size_t k = 0; k < word_count_; ++k) {
      std::size_t cell;
      hashed_find(written(order[k]), &cell);
      by_word[cell] = order[k] + 1;
    }
    return true;
  };
  bool failed = false;
  // Adds the record written at the end (`size` bytes, of `word`) unless
  // the table holds the word.
  const auto add_written = [&](std::string_view word, std::size_t size) {
    const auto id = static_cast<std::uint32_t>(record_bytes_);
    if (by_word != nullptr) {
      std::size_t cell;
      if (hashed_find(word, &cell) >= 0) return;
      by_word[cell] = id + 1;
    }
    order[word_count_++] = id;
    record_bytes_ += size;
  };
  const auto add = [&](std::string_view word) {
    add_written(word, write_record(word));
  };
  std::size_t run_start = 0;  // of the words equal to the last, case folded
  each_token(dict, [&](std::string_view word, bool cut) {
    if (failed || cut || suggestable_size(word) == 0) return;
    const std::size_t size = write_record(word);
    if (by_word == nullptr && word_count_ > 0) {
      // The folded words in the order of compare_words.
      const std::string_view mine(records_ + record_bytes_ + kRecordHead,
                                  word.size());
      const int order_of_last = folded(order[word_count_ - 1]).compare(mine);
      if (order_of_last > 0) {
        failed = !make_table();
        if (failed) return;
      } else if (order_of_last == 0) {
        for (std::size_t k = run_start; k < word_count_; ++k) {
          if (written(order[k]) == word) return;
        }
      } else {
        run_start = word_count_;
      }
    }
    add_written(word, size);
  });
  const std::size_t dict_count = word_count_;
  // The id of the word written `word` among the words in order, or -1;
  // looks at the words after the last one found first (a levels file in
  // the dictionary's order finds its words there).
  std::size_t cursor = 0;
  const auto find_in_order = [&](std::string_view word) {
    for (std::size_t k = cursor; k < dict_count && k < cursor + 4; ++k) {
      if (written(order[k]) == word) {
        cursor = k + 1;
        return static_cast<long>(order[k]);
      }
    }
    std::size_t lo = 0;
    std::size_t hi = dict_count;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (compare_words(written(order[mid]), word) < 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    for (std::size_t k = lo;
         k < dict_count && compare_words(written(order[k]), word) == 0; ++k) {
      if (written(order[k]) == word) {
        cursor = k + 1;
        return static_cast<long>(order[k]);
      }
    }
    return -1L;
  };
  // The id of `word` among all words loaded, or -1.
  const auto find = [&](std::string_view word) {
    if (by_word != nullptr) {
      std::size_t cell;
      return hashed_find(word, &cell);
    }
    const long id = find_in_order(word);
    if (id >= 0) return id;
    for (std::size_t k = dict_count; k < word_count_; ++k) {
      if (written(order[k]) == word) return static_cast<long>(order[k]);
    }
    return -1L;
  };
  if (!failed && by_word == nullptr && count > kMaxAcceptedScanned) {
    failed = !make_table();
  }
  for (std::size_t i = 0; i < count && !failed; ++i) {
    if (suggestable_size(accepted[i]) != 0 &&
        (by_word != nullptr || find(accepted[i]) < 0)) {
      add(accepted[i]);
    }
  }
  if (levels != nullptr && !failed) {
    has_levels_ = true;
    long id = -1;  // the word of the line being read
    each_token(*levels, [&](std::string_view t, bool cut) {
      bool number = !cut && !t.empty() && t.size() <= 3;
      for (unsigned char c : t) {
        if (c < '0' || c > '9') number = false;
      }
      if (number && id >= 0) {
        int size = 0;
        for (unsigned char c : t) size = 10 * size + (c - '0');
        if (size >= 1 && size <= 255) {
          records_[id + 1] = static_cast<char>(size);
        }
        id = -1;
      } else {
        id = cut ? -1 : find(t);
      }
    });
  }
  if (by_word != nullptr) memory_.release(by_word, memory_.context);
  memory_.release(order, memory_.context);
  if (failed || word_count_ == 0) {
    release_all();
    return false;
  }
  query_ = 0;
  seen_count_ = 0;
  return true;
}

template <typename KeysOf>
bool Suggester::build_index(HashIndex* index, std::size_t most,
                            KeysOf keys_of) {
  // About eight to sixteen entries a bucket: the bucket starts stay few.
  std::size_t buckets = 1;
  while (buckets < most / 16) buckets *= 2;
  index->mask = buckets - 1;
  index->starts = static_cast<std::uint32_t*>(allocate(4 * (buckets + 1)));
  if (index->starts == nullptr) return false;
  std::uint32_t* starts = index->starts;
  std::memset(starts, 0, 4 * (buckets + 1));
  std::uint64_t keys[kMaxKeys];
  std::size_t total = 0;
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    const int k = keys_of(id, keys);
    for (int j = 0; j < k; ++j) ++starts[(keys[j] & index->mask) + 1];
    total += static_cast<std::size_t>(k);
  }
  index->entries = static_cast<std::uint32_t*>(allocate(4 * total));
  if (index->entries == nullptr) return false;
  for (std::size_t b = 0; b < buckets; ++b) starts[b + 1] += starts[b];
  // Fills each bucket from its start; starts[b] moves to the end of b,
  // which is the start of b + 1, so the shift below restores the starts.
  const std::uint32_t hash_mask = ~std::uint32_t{0} >> id_bits_;
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    const int k = keys_of(id, keys);
    for (int j = 0; j < k; ++j) {
      const std::uint32_t bits =
          static_cast<std::uint32_t>(keys[j] >> 40) & hash_mask;
      index->entries[starts[keys[j] & index->mask]++] = (bits << id_bits_) | id;
    }
  }
  for (std::size_t b = buckets; b > 0; --b) starts[b] = starts[b - 1];
  starts[0] = 0;
  return true;
}

template <typename Visit>
void Suggester::visit(const HashIndex& index, std::uint64_t h,
                      Visit visit) const {
  const std::uint32_t id_mask = (std::uint32_t{1} << id_bits_) - 1;
  const std::uint32_t bits =
      static_cast<std::uint32_t>(h >> 40) & (~std::uint32_t{0} >> id_bits_);
  const std::uint32_t* e = index.entries + index.starts[h & index.mask];
  const std::uint32_t* end = index.entries + index.starts[(h & index.mask) + 1];
  for (; e < end; ++e) {
    if ((*e >> id_bits_) == bits) visit(*e & id_mask);
  }
}

bool Suggester::build_indexes() {
  indexes_tried_ = true;
  if (!make_sounds()) return false;
  const int blocks = block_count_;
  const std::size_t bytes = memory_bytes_;
  id_bits_ = 1;
  while ((std::size_t{1} << id_bits_) < record_bytes_) ++id_bits_;
  std::size_t most = 0;
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    const auto m = static_cast<std::size_t>(std::min(length(id), R::kPrefix));
    most += 1 + m + m * (m - 1) / 2;
  }
  const bool made = build_index(&deletions_, most,
                                [&](std::uint32_t id, std::uint64_t* keys) {
                                  const int k = deletion_keys(folded(id), keys);
                                  for (int j = 0; j < k; ++j)
                                    keys[j] = mix(keys[j]);
                                  return k;
                                }) &&
                    build_index(&sounds_, word_count_,
                                [&](std::uint32_t id, std::uint64_t* keys) {
                                  keys[0] = mix(sound_key(id));
                                  return 1;
                                });
  if (!made) {
    release_after(blocks, bytes);
    deletions_ = HashIndex();
    sounds_ = HashIndex();
    return false;
  }
  indexes_made_ = true;
  return true;
}

bool Suggester::build_near_sounds() {
  near_sounds_tried_ = true;
  const int blocks = block_count_;
  const std::size_t bytes = memory_bytes_;
  std::size_t most = 0;
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    most += 1 + static_cast<std::size_t>(length(id));
  }
  near_sounds_made_ = build_index(
      &near_sounds_, most, [&](std::uint32_t id, std::uint64_t* keys) {
        return deletion_hashes(sound(id), 1, keys, kMaxKeys);
      });
  if (!near_sounds_made_) {
    release_after(blocks, bytes);
    near_sounds_ = HashIndex();
  }
  return near_sounds_made_;
}

// Hashes the id to one of 4096 slots and probes onward until it meets the id or a slot of another
// query, which counts as free, so nothing is cleared between queries. The low three bits hold the
// channels and the next 29 the id, so an id must stay below 2^29. Example: id 5 seen by channel 1
// stores 5 * 8 + 1 = 41 in the low half; channel 2 later gets 1 back and leaves 43.
int Suggester::mark_seen(std::uint32_t id, int channels) {
  constexpr std::size_t kMask = kSeenSlots - 1;
  std::size_t slot = (id * std::uint64_t{kMix1}) >> (64 - kSeenBits);
  const std::uint64_t mine = std::uint64_t{query_} << 32;
  for (;;) {
    const std::uint64_t v = seen_[slot];
    // The limit is 3072 of 4096 slots, so free slots remain and the probing ends. A word refused
    // here looks unseen each time it returns, so callers must bear repeats.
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
  if (has_levels_) {
    const int size = level(id) == 0 ? R::kUnknownLevel : level(id);
    extra += R::kLevelStepCost * std::max(0, size - R::kMostCommonLevel);
  }
  if (typed_lower) {
    for (unsigned char c : written(id)) {
      if (c >= 'A' && c <= 'Z') {
        extra += R::kCapitalsCost;
        break;
      }
    }
  }
  if (sounds_as(id, typed_sound, typed_key)) extra -= R::kSoundAlikeBonus;
  int bound = max_cost;
  if (kept_count_ == keep_) {
    bound = std::min(bound, kept_[keep_ - 1].score - extra + 1);
  }
  if (bound <= 0) return;
  const int cost = weighted_cost(folded(id), typed, bound, band);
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
  if (!indexes_tried_ && queries_ >= index_after_) build_indexes();
  if (queries_ != ~std::uint32_t{0}) ++queries_;
  const bool indexed = indexes_made_;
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
    const int d = length(id) - qn;
    if (d > R::kMaxShift || d < -R::kMaxShift) return false;
    // In the index, the hash bits of other strings may be alike.
    return shares_deletion_key(masks, prefix_bits, w);
  };
  std::uint64_t keys[kMaxQueryKeys];
  int k = 0;
  if (indexed) {
    k = deletion_keys(q, keys);
    // The buckets are fetched all at once, then their entries, then the
    // records they name, so that the reads from memory overlap.
    for (int j = 0; j < k; ++j) {
      keys[j] = mix(keys[j]);
      __builtin_prefetch(deletions_.starts + (keys[j] & deletions_.mask));
    }
    for (int j = 0; j < k; ++j) {
      __builtin_prefetch(deletions_.entries +
                         deletions_.starts[keys[j] & deletions_.mask]);
    }
  }
  // Calls near(id, w) for each word that shares a deletion key with the
  // typed word (more than once for some through the index).
  const auto each_near = [&](auto near) {
    if (!indexed) {
      for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
        const std::string_view w = folded(id);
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
        const std::string_view w = folded(id);
        if (near_candidate(id, w)) near(id, w);
      }
      batched = 0;
    };
    for (int j = 0; j < k; ++j) {
      visit(deletions_, keys[j], [&](std::uint32_t id) {
        __builtin_prefetch(records_ + id);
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
    visit(sounds_, mix(key), [&](std::uint32_t id) {
      if (sound_key(id) == key && sound(id) == sound_of_typed) sound_alike(id);
    });
  } else {
    // 1 and 2 in one pass.
    for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
      const std::string_view w = folded(id);
      if (near_candidate(id, w)) near_word(id, w);
      if (sounds_as(id, sound_of_typed, key)) sound_alike(id);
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
      const int d = length(id) - qn;
      if (d > R::kMaxFarShift || d < -R::kMaxFarShift) return;
      if (sounds_made_) {
        const std::string_view them = sound(id);
        const int common = common_length(sound_masks, them);
        if (common < sound_size - 2 ||
            common < static_cast<int>(them.size()) - 1) {
          return;
        }
      } else if (!sounds_near(sound_masks, folded(id))) {
        return;
      }
      if (unit_distance(masks, folded(id)) > R::kMaxFarEdits) return;
      score(id, R::kMaxFarCost, -1);
    };
    if (indexed &&
        (near_sounds_made_ || (!near_sounds_tried_ && build_near_sounds()))) {
      const int n = deletion_hashes(sound_of_typed, 2, keys, kMaxQueryKeys);
      for (int j = 0; j < n; ++j) {
        visit(near_sounds_, keys[j], [&](std::uint32_t id) {
          if (!(mark_seen(id, kFarSound) & kFarSound)) far_sound(id);
        });
      }
    } else {
      for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
        far_sound(id);
      }
    }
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
