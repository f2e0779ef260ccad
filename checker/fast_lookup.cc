#include "fast_lookup.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr unsigned char fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

std::string_view word_at(const WordTable& table, int slot) {
  return table.entries[static_cast<std::size_t>(slot)].word;
}

// The first eight bytes of `word`, folded, as a big-endian number with zero
// bytes after a shorter word. Where the keys of two words differ, their
// order is that of compare_words: the first differing byte decides, and a
// word that ends first has a zero against a byte that is not zero.
std::uint64_t key_of(std::string_view word) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const unsigned char c =
        i < word.size() ? fold(static_cast<unsigned char>(word[i])) : 0;
    key = (key << 8) | c;
  }
  return key;
}

std::size_t cells_for(int capacity) {
  std::size_t n = 16;
  while (n < 2 * static_cast<std::size_t>(capacity > 0 ? capacity : 0)) n *= 2;
  return n;
}

// Folds A-Z to a-z in each of the eight bytes of `x` at once; every other
// byte, 0x80-0xFF included, stays as it is.
std::uint64_t fold_bytes(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t low7 = x & (0x7F * kOnes);
  // The high bit of each byte: set when its low seven bits are at least
  // 'A', and when they are more than 'Z'. No byte carries into the next.
  const std::uint64_t at_least_a = low7 + (0x80 - 'A') * kOnes;
  const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t upper = at_least_a & ~past_z & ~x & (0x80 * kOnes);
  return x | (upper >> 2);
}

std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// The answer of the plain read forward from `pos`: the loop of check_word.
// Without a zero byte in the dictionary, a token is its word as it stands.
template <bool kMayHoldNul>
int read_forward_plain(std::string_view bytes, std::uint64_t pos,
                       std::string_view word) {
  std::string_view token;
  while (pos < bytes.size() && read_token(bytes, &pos, &token)) {
    const int r =
        compare_words(word, kMayHoldNul ? word_of_token(token) : token);
    if (r == 0) return 1;
    if (r < 0) return -1;
  }
  return -1;
}

int read_forward_plain(std::string_view bytes, std::uint64_t pos,
                       std::string_view word, bool may_hold_nul) {
  return may_hold_nul ? read_forward_plain<true>(bytes, pos, word)
                      : read_forward_plain<false>(bytes, pos, word);
}

}  // namespace

FoldedWord::FoldedWord(std::string_view word, std::size_t readable)
    : original(word), key{} {
  const std::size_t n = word.size();
  if (n == 0 || n > kMaxBytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : word) {
      h ^= fold(static_cast<unsigned char>(c));
      h *= 0x100000001b3ull;
    }
    hash = mix(h);
    return;
  }
  // The key is put together in four words, in the byte order of memory,
  // and stored at once: the hash reads the words where they were made.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  auto shift = [](std::size_t k) { return kLittle ? 8 * k : 56 - 8 * k; };
  std::uint64_t parts[4] = {0, 0, 0, 0};
  for (std::size_t at = 0; at < n; at += 8) {
    const std::size_t m = n - at < 8 ? n - at : 8;  // bytes of the word
    std::uint64_t x = 0;
    if (at + 8 <= readable) {
      std::memcpy(&x, word.data() + at, 8);
      if (m < 8) {
        const std::uint64_t low = (std::uint64_t{1} << (8 * m)) - 1;
        x &= kLittle ? low : ~(~std::uint64_t{0} >> (8 * m));
      }
    } else {
      for (std::size_t k = 0; k < m; ++k) {
        x |= std::uint64_t{static_cast<unsigned char>(word[at + k])}
             << shift(k);
      }
    }
    parts[at / 8] = fold_bytes(x);
  }
  parts[3] |= std::uint64_t{n} << shift(kMaxBytes % 8);
  std::memcpy(key, parts, sizeof parts);
  hash = mix(parts[0] * 0x9e3779b97f4a7c15ull ^ mix(parts[1] + parts[2]) ^
             (parts[3] * 0xc2b2ae3d27d4eb4full));
}

// --- UnknownSet ------------------------------------------------------------

void UnknownSet::reset(int capacity, int index_count) {
  cells_.assign(cells_for(capacity), Cell{0, -1});
  index_count_ = index_count;
  synced_ = index_count;
}

void UnknownSet::add(const WordTable& table, int slot) {
  const std::uint64_t hash = FoldedWord(word_at(table, slot)).hash;
  const std::size_t mask = cells_.size() - 1;
  std::size_t i = static_cast<std::size_t>(hash) & mask;
  while (cells_[i].slot >= 0) i = (i + 1) & mask;
  cells_[i] = {static_cast<std::uint32_t>(hash >> 32), slot};
  synced_ = slot + 1;
}

int UnknownSet::find(const WordTable& table, const FoldedWord& word) const {
  if (synced_ == index_count_) return -1;  // the region is empty
  const std::size_t mask = cells_.size() - 1;
  const auto bits = static_cast<std::uint32_t>(word.hash >> 32);
  for (std::size_t i = static_cast<std::size_t>(word.hash) & mask;
       cells_[i].slot >= 0; i = (i + 1) & mask) {
    if (cells_[i].hash_bits == bits &&
        compare_words(word.original, word_at(table, cells_[i].slot)) == 0) {
      return 1;
    }
  }
  return -1;
}

// --- IndexKeys -------------------------------------------------------------

void IndexKeys::rebuild(const WordTable& table) {
  keys_.resize(static_cast<std::size_t>(table.index_count));
  for (int slot = 0; slot < table.index_count; ++slot) {
    keys_[static_cast<std::size_t>(slot)] = key_of(word_at(table, slot));
  }
}

std::uint64_t IndexKeys::key_for(const FoldedWord& word) {
  if (!word.cacheable()) return key_of(word.original);
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) key = (key << 8) | word.key[i];
  return key;
}

int IndexKeys::compare_with(const WordTable& table, std::uint64_t key,
                            std::string_view word, int slot) const {
  const std::uint64_t other = keys_[static_cast<std::size_t>(slot)];
  if (key != other) return key < other ? -1 : 1;
  return compare_words(word, word_at(table, slot));
}

int IndexKeys::find_block(const WordTable& table,
                          const FoldedWord& folded) const {
  // The halving of find_block, step for step.
  const std::string_view word = folded.original;
  const std::uint64_t key = key_for(folded);
  return find_block_by(static_cast<int>(keys_.size()), [&](int slot) {
    return compare_with(table, key, word, slot);
  });
}

// --- AnswerCache -----------------------------------------------------------

void AnswerCache::reset() { entries_.assign(kEntries, Entry{}); }

AnswerCache::State AnswerCache::find(const FoldedWord& word) const {
  if (!word.cacheable()) return kNone;
  const Entry& e = entries_[word.hash & (kEntries - 1)];
  // Compares all but the state byte, eight bytes at a time.
  static constexpr unsigned char kMaskBytes[8] = {0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0};
  std::uint64_t mask;
  std::memcpy(&mask, kMaskBytes, sizeof mask);
  std::uint64_t a[4];
  std::uint64_t b[4];
  std::memcpy(a, e.bytes, sizeof a);
  std::memcpy(b, word.key, sizeof b);
  const std::uint64_t diff =
      (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | ((a[3] ^ b[3]) & mask);
  if (diff != 0) return kNone;
  return static_cast<State>(e.bytes[kStateByte]);
}

void AnswerCache::store(const FoldedWord& word, State state) {
  Entry& e = entries_[word.hash & (kEntries - 1)];
  std::memcpy(e.bytes, word.key, sizeof e.bytes);
  e.bytes[kStateByte] = state;
}

// --- TailIndex -------------------------------------------------------------

void TailIndex::build(std::string_view bytes, std::uint64_t start) {
  built_ = true;
  usable_ = false;
  start_ = start;
  stride_ = 16;
  samples_.clear();
  std::uint64_t pos = start;
  std::string_view token;
  std::string_view previous;
  std::size_t count = 0;
  while (pos < bytes.size() && read_token(bytes, &pos, &token)) {
    const std::string_view word = word_of_token(token);
    // Equal neighbours are allowed; a word that sorts before the one in
    // front of it makes the halving unsafe.
    if (count > 0 && compare_words(previous, word) > 0) {
      samples_.clear();
      samples_.shrink_to_fit();
      return;
    }
    if (count % stride_ == 0) {
      if (samples_.size() == kMaxSamples) {
        // Keep every other sample, so that memory stays bounded.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < samples_.size(); i += 2) {
          samples_[kept++] = samples_[i];
        }
        samples_.resize(kept);
        stride_ *= 2;
      }
      if (count % stride_ == 0) {
        samples_.push_back(
            static_cast<std::uint64_t>(token.data() - bytes.data()));
      }
    }
    previous = word;
    ++count;
  }
  usable_ = count > kMinWords;
  if (!usable_) {
    samples_.clear();
    samples_.shrink_to_fit();
  }
}

int TailIndex::read_forward(std::string_view bytes, std::uint64_t start,
                            std::string_view word, bool* used) {
  if (!built_ || start_ != start) build(bytes, start);
  *used = usable_;
  if (!usable_) return -1;
  // The words from start_ on ascend, so those that sort before `word` come
  // first and the plain read stops at the first word that does not. Find
  // the last sample that sorts before `word` and read on from there.
  std::string_view token;
  auto sorts_before = [&](std::size_t i) {
    std::uint64_t p = samples_[i];
    read_token(bytes, &p, &token);
    return compare_words(word, word_of_token(token)) > 0;
  };
  if (!sorts_before(0)) return read_forward_plain(bytes, start_, word, true);
  // Sample lo sorts before `word`; the samples from hi on do not.
  std::size_t lo = 0;
  std::size_t hi = samples_.size();
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (sorts_before(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return read_forward_plain(bytes, samples_[lo], word, true);
}

// --- DictTokens ------------------------------------------------------------

void DictTokens::build(std::string_view bytes) {
  usable_ = false;
  keys_.clear();
  starts_.clear();
  lengths_.clear();
  if (bytes.size() > 0xFFFFFFFFu ||
      bytes.find('\0') != std::string_view::npos) {
    return;
  }
  std::uint64_t pos = 0;
  std::string_view token;
  while (pos < bytes.size() && read_token(bytes, &pos, &token)) {
    if (keys_.size() == kMaxWords) {
      keys_ = {};
      starts_ = {};
      lengths_ = {};
      return;
    }
    keys_.push_back(key_of(token));
    starts_.push_back(static_cast<std::uint32_t>(token.data() - bytes.data()));
    lengths_.push_back(static_cast<std::uint32_t>(token.size()));
  }
  usable_ = true;
}

long DictTokens::first_word_at(std::uint64_t pos) const {
  if (!usable_) return -1;
  const auto it = std::lower_bound(starts_.begin(), starts_.end(), pos);
  const long t = static_cast<long>(it - starts_.begin());
  if (t > 0) {
    const auto before = static_cast<std::size_t>(t - 1);
    if (std::uint64_t{starts_[before]} + lengths_[before] > pos) return -1;
  }
  return t;
}

int DictTokens::read_forward(std::string_view bytes, long first,
                             std::string_view word, std::uint64_t key) const {
  const auto n = keys_.size();
  for (auto i = static_cast<std::size_t>(first); i < n; ++i) {
    // Where the keys differ they give compare_words' answer.
    const std::uint64_t k = keys_[i];
    if (key < k) return -1;
    if (key > k) continue;
    const int r = compare_words(word, bytes.substr(starts_[i], lengths_[i]));
    if (r == 0) return 1;
    if (r < 0) return -1;
  }
  return -1;
}

int DictTokens::search_ascending(std::string_view bytes, long first,
                                 std::string_view word,
                                 std::uint64_t key) const {
  auto compare = [&](std::size_t i) {
    const std::uint64_t k = keys_[i];
    if (key != k) return key < k ? -1 : 1;
    return compare_words(word, bytes.substr(starts_[i], lengths_[i]));
  };
  std::size_t lo = static_cast<std::size_t>(first);
  std::size_t hi = keys_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (compare(mid) > 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < keys_.size() && compare(lo) == 0 ? 1 : -1;
}

// --- FastLookup ------------------------------------------------------------

void FastLookup::sync(const WordTable& table, const DictStream& dict) {
  const char* first = table.index_count > 0 ? table.entries[0].word : nullptr;
  if (table_ != &table || dict_id_ != dict.id() ||
      index_count_ != table.index_count || first_word_ != first ||
      unknown_.synced() > table.entry_count) {
    table_ = &table;
    dict_id_ = dict.id();
    index_count_ = table.index_count;
    first_word_ = first;
    const std::string_view bytes = dict.bytes();
    dict_has_nul_ = bytes.find('\0') != std::string_view::npos;
    unknown_.reset(table.capacity(), table.index_count);
    index_.rebuild(table);
    answers_.reset();
    tail_.reset();
    tokens_.build(bytes);
    slot_words_.resize(static_cast<std::size_t>(table.index_count));
    for (int slot = 0; slot < table.index_count; ++slot) {
      const auto s = static_cast<std::size_t>(slot);
      slot_words_[s] = tokens_.first_word_at(table.entries[s].offset);
    }
  }
  // Words that reached the unknown-word region since the last lookup are
  // answered from the cache from now on.
  for (int slot = unknown_.synced(); slot < table.entry_count; ++slot) {
    unknown_.add(table, slot);
    const FoldedWord word(word_at(table, slot));
    if (word.cacheable()) answers_.store(word, AnswerCache::kRecorded);
  }
}

int FastLookup::read_dictionary(const WordTable& table, std::string_view bytes,
                                const FoldedWord& word) {
  const int slot = index_.find_block(table, word);
  const std::uint64_t pos =
      slot >= 0 ? table.entries[static_cast<std::size_t>(slot)].offset : 0;
  const long first =
      slot >= 0 ? slot_words_[static_cast<std::size_t>(slot)] : 0;
  const bool in_tokens = tokens_.usable() && first >= 0;
  if (slot == table.index_count - 1 || slot < 0) {
    // Behind the last index entry the read may run far.
    if (in_tokens && tail_.ascending(bytes, pos)) {
      return tokens_.search_ascending(bytes, first, word.original,
                                      IndexKeys::key_for(word));
    }
    bool used = false;
    const int answer = tail_.read_forward(bytes, pos, word.original, &used);
    if (used) return answer;
  }
  if (in_tokens) {
    return tokens_.read_forward(bytes, first, word.original,
                                IndexKeys::key_for(word));
  }
  return read_forward_plain(bytes, pos, word.original, dict_has_nul_);
}

int FastLookup::check_word(WordTable& table, const DictStream& dict,
                           const FoldedWord& folded) {
  if (!current(table, dict)) sync(table, dict);
  const std::string_view word = folded.original;
  // The cache holds every cacheable word of the unknown-word region that
  // it has not lost to another word, so a hit answers find_unknown too.
  switch (answers_.find(folded)) {
    case AnswerCache::kKnown:
      return 1;
    case AnswerCache::kRecorded:
      return -1;
    case AnswerCache::kUnknown:
      add_unknown_word(table, word);
      return -1;
    case AnswerCache::kNone:
      break;
  }
  if (unknown_.find(table, folded) == 1) {
    if (folded.cacheable()) answers_.store(folded, AnswerCache::kRecorded);
    return -1;
  }
  const int answer = read_dictionary(table, dict.bytes(), folded);
  if (folded.cacheable()) {
    answers_.store(folded,
                   answer == 1 ? AnswerCache::kKnown : AnswerCache::kUnknown);
  }
  if (answer == -1) add_unknown_word(table, word);
  return answer;
}
