#include "word_table.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// The first eight bytes of `word`, folded, as a big-endian number with zero
// bytes after a shorter word. Where the keys of two words differ, their
// order is that of compare_words: the first differing byte decides, and a
// word that ends first has a zero against a byte that is not zero.
std::uint64_t key_of(std::string_view word) {
  unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (!word.empty()) {
    std::memcpy(bytes, word.data(), word.size() < 8 ? word.size() : 8);
  }
  std::uint64_t key = 0;
  for (unsigned char c : bytes) key = (key << 8) | c;
  return FoldedWord::fold_bytes(key);
}

// The same key, from the folded bytes of a FoldedWord.
std::uint64_t key_of(const FoldedWord& word) {
  if (!word.cacheable()) return key_of(word.original);
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) key = (key << 8) | word.key[i];
  return key;
}

std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// The read forward of the design: from `pos`, read dictionary words until
// one compares equal to `word` (1) or sorts after it, or the dictionary
// ends (-1).
int read_forward(DictStream& dict, std::uint64_t pos, const FoldedWord& word) {
  const std::size_t n = word.original.size();
  if (word.cacheable()) return dict.read_forward(pos, word.key, n);
  unsigned char folded[DictStream::kMaxReadForward];
  if (n > sizeof folded) return -1;  // longer than any word looked up
  for (std::size_t i = 0; i < n; ++i) {
    folded[i] = fold_byte(static_cast<unsigned char>(word.original[i]));
  }
  return dict.read_forward(pos, folded, n);
}

}  // namespace

void FoldedWord::fold_slowly(std::size_t readable) {
  std::memset(key, 0, sizeof key);
  const std::string_view word = original;
  const std::size_t n = word.size();
  if (n == 0 || n > kMaxBytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : word) {
      h ^= fold_byte(static_cast<unsigned char>(c));
      h *= 0x100000001b3ull;
    }
    hash = mix(h);
    return;
  }
  // The key is put together in four words, in the byte order of memory,
  // as the inline path does: the hash is made of them, and they are stored
  // once.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  auto shift = [](std::size_t k) { return kLittle ? 8 * k : 56 - 8 * k; };
  // The folded bytes of the word from `at` on, at most eight.
  auto part = [&](std::size_t at) -> std::uint64_t {
    if (at >= n) return 0;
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
    return fold_bytes(x);
  };
  const std::uint64_t p0 = part(0);
  const std::uint64_t p1 = part(8);
  const std::uint64_t p2 = part(16);
  const std::uint64_t p3 =
      part(24) | (std::uint64_t{n} << shift(kLengthByte % 8));
  std::memcpy(key, &p0, 8);
  std::memcpy(key + 8, &p1, 8);
  std::memcpy(key + 16, &p2, 8);
  std::memcpy(key + 24, &p3, 8);
  set_hash(p0, p1, p2, p3);
}

// --- The table -------------------------------------------------------------

WordTable::WordTable(int capacity, const TableMemory& memory)
    : memory_(memory) {
  if (memory_.words == nullptr) memory_.words = &std::malloc;
  if (memory_.speed == nullptr) memory_.speed = &std::calloc;
  if (capacity > 0) {
    // Zeroed pages that are touched only as the slots fill.
    const auto n = static_cast<std::size_t>(capacity);
    entries_ = static_cast<WordEntry*>(std::calloc(n, sizeof(WordEntry)));
    keys_ = static_cast<std::uint64_t*>(std::calloc(n, sizeof(std::uint64_t)));
    if (entries_ != nullptr && keys_ != nullptr) capacity_ = capacity;
  }
}

WordTable::~WordTable() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    std::free(blocks_);
    blocks_ = next;
  }
  std::free(entries_);
  std::free(keys_);
  std::free(cells_);
  std::free(cache_);
  std::free(bucket_starts_);
  std::free(blocks_words_);
  std::free(tail_keys_);
  std::free(tail_offsets_);
}

char* WordTable::copy_word(std::string_view word) {
  const std::size_t need = word.size() + 1;
  if (need > free_bytes_) {
    const std::size_t chunk = memory_.chunk_bytes;
    void* block = nullptr;
    // A word of a quarter of a chunk or more has a block of its own, so
    // that little of a chunk is ever left unused.
    const bool own = need > chunk / 4;
    if (!own && need <= ~std::size_t{0} - sizeof(Block) - chunk) {
      block = memory_.words(sizeof(Block) + chunk);
    }
    if (block == nullptr) {
      if (need > ~std::size_t{0} - sizeof(Block)) return nullptr;
      block = memory_.words(sizeof(Block) + need);
      if (block == nullptr) return nullptr;
      Block* b = static_cast<Block*>(block);
      if (blocks_ == nullptr) {
        b->next = nullptr;
        blocks_ = b;
      } else {
        // Behind the newest chunk, whose free room stays in use.
        b->next = blocks_->next;
        blocks_->next = b;
      }
      char* copy = reinterpret_cast<char*>(b + 1);
      if (!word.empty()) std::memcpy(copy, word.data(), word.size());
      copy[word.size()] = '\0';
      return copy;
    }
    Block* b = static_cast<Block*>(block);
    b->next = blocks_;
    blocks_ = b;
    free_ = reinterpret_cast<char*>(b + 1);
    free_bytes_ = chunk;
  }
  char* copy = free_;
  if (!word.empty()) std::memcpy(copy, word.data(), word.size());
  copy[word.size()] = '\0';
  free_ += need;
  free_bytes_ -= need;
  return copy;
}

int add_index_entry(WordTable& table, std::string_view word,
                    std::uint64_t offset) {
  if (table.entry_count_ >= table.capacity_ ||
      table.entry_count_ != table.index_count_) {
    return -1;
  }
  const char* copy = table.copy_word(word);
  if (copy == nullptr) return -1;
  WordEntry& e = table.entries_[static_cast<std::size_t>(table.entry_count_)];
  e.word = copy;
  e.length = word.size();
  e.offset = offset;
  table.keys_[static_cast<std::size_t>(table.entry_count_)] = key_of(word);
  ++table.entry_count_;
  ++table.index_count_;
  return 1;
}

// --- The unknown-word region -------------------------------------------------

void WordTable::insert_unknown(const FoldedWord& word, int slot) {
  std::size_t i = static_cast<std::size_t>(word.hash) & cell_mask_;
  while (cells_[i] != 0) i = (i + 1) & cell_mask_;
  cells_[i] = (word.hash & 0xFFFFFFFF00000000ull) |
              static_cast<std::uint32_t>(slot + 1);
}

int find_unknown(const WordTable& table, const FoldedWord& word) {
  if (table.entry_count_ == table.index_count_) return -1;
  if (table.cells_ == nullptr) {
    for (int slot = table.index_count_; slot < table.entry_count_; ++slot) {
      if (compare_words(word.original, table.word(slot)) == 0) return 1;
    }
    return -1;
  }
  const std::uint64_t bits = word.hash & 0xFFFFFFFF00000000ull;
  for (std::size_t i = static_cast<std::size_t>(word.hash) & table.cell_mask_;
       table.cells_[i] != 0; i = (i + 1) & table.cell_mask_) {
    const std::uint64_t cell = table.cells_[i];
    if ((cell & 0xFFFFFFFF00000000ull) == bits &&
        compare_words(word.original,
                      table.word(static_cast<int>(cell & 0xFFFFFFFF) - 1)) ==
            0) {
      return 1;
    }
  }
  return -1;
}

void add_unknown_word(WordTable& table, const FoldedWord& word) {
  if (table.entry_count_ >= table.capacity_) return;
  if (!table.cells_tried_) {
    // Made with the first unknown word, for the whole region; without it
    // find_unknown scans the region.
    table.cells_tried_ = true;
    const std::size_t region =
        static_cast<std::size_t>(table.capacity_ - table.index_count_);
    std::size_t n = 16;
    while (n < 2 * region) n *= 2;
    table.cells_ = static_cast<std::uint64_t*>(
        table.memory_.speed(n, sizeof(std::uint64_t)));
    if (table.cells_ != nullptr) table.cell_mask_ = n - 1;
  }
  const char* copy = table.copy_word(word.original);
  if (copy == nullptr) return;
  const int slot = table.entry_count_;
  WordEntry& e = table.entries_[static_cast<std::size_t>(slot)];
  e.word = copy;
  e.length = word.original.size();
  if (table.cells_ != nullptr) table.insert_unknown(word, slot);
  if (word.cacheable()) table.cache(word, WordTable::kRecorded);
  ++table.entry_count_;
}

// --- The index
// -----------------------------------------------------------------

int find_block(const WordTable& table, const FoldedWord& folded) {
  const std::string_view word = folded.original;
  const std::uint64_t key = key_of(folded);
  const auto compare = [&](int slot) {
    const std::uint64_t other = table.keys_[static_cast<std::size_t>(slot)];
    if (key != other) return key < other ? -1 : 1;
    const WordEntry& e = table.entries_[static_cast<std::size_t>(slot)];
    return compare_words(word, {e.word, e.length});
  };
  if (table.bucket_starts_ == nullptr ||
      table.bucketed_ != table.index_count_) {
    return find_block_by(table.index_count_, compare);
  }
  // The index ascends strictly: the slots before the word's bucket sort
  // before it, those after the bucket after it, and the slot the halving
  // of all slots finds is the one found in the bucket, or the last before
  // it (slot 0 when there is none).
  const std::size_t bucket = static_cast<std::size_t>(key >> 48);
  const int lo = table.bucket_starts_[bucket];
  const int hi = table.bucket_starts_[bucket + 1];
  const int before = lo > 0 ? lo - 1 : 0;
  if (lo == hi) return before;
  const int found =
      find_block_by(hi - lo, [&](int i) { return compare(lo + i); });
  if (found == 0 && compare(lo) < 0) return before;
  return lo + found;
}

void WordTable::make_buckets() {
  if (index_count_ < kBucketsMinSlots) return;
  for (int slot = 1; slot < index_count_; ++slot) {
    const std::uint64_t a = keys_[static_cast<std::size_t>(slot - 1)];
    const std::uint64_t b = keys_[static_cast<std::size_t>(slot)];
    if (a > b || (a == b && compare_words(word(slot - 1), word(slot)) >= 0)) {
      return;
    }
  }
  bucket_starts_ = static_cast<std::int32_t*>(
      memory_.speed(kBuckets + 1, sizeof(std::int32_t)));
  if (bucket_starts_ == nullptr) return;
  std::size_t next = 0;
  for (int slot = 0; slot < index_count_; ++slot) {
    const auto bucket =
        static_cast<std::size_t>(keys_[static_cast<std::size_t>(slot)] >> 48);
    while (next <= bucket) bucket_starts_[next++] = slot;
  }
  while (next <= kBuckets) bucket_starts_[next++] = index_count_;
  bucketed_ = index_count_;
}

// --- The answer cache
// ----------------------------------------------------------

void WordTable::cache(const FoldedWord& word, State state) {
  if (cache_ == nullptr) return;
  CacheEntry& e = cache_[word.hash & (kCacheEntries - 1)];
  std::memcpy(e.bytes, word.key, sizeof e.bytes);
  e.bytes[sizeof e.bytes - 1] = state;
}

void WordTable::make_cache() {
  // Zeroed pages: the blocks' words take memory only as blocks are read.
  if (index_count_ > 0) {
    blocks_words_ = static_cast<BlockWords*>(memory_.speed(
        static_cast<std::size_t>(index_count_), sizeof(BlockWords)));
  }
  cache_ = static_cast<CacheEntry*>(
      memory_.speed(kCacheEntries, sizeof(CacheEntry)));
  if (cache_ == nullptr) return;
  // What the unknown-word region holds so far is answered from it too.
  for (int slot = index_count_; slot < entry_count_; ++slot) {
    const FoldedWord word(this->word(slot));
    if (word.cacheable()) cache(word, kRecorded);
  }
}

// --- Behind the last index entry ---------------------------------------------

void WordTable::make_tail_samples(DictStream& dict, std::uint64_t start) {
  tail_tried_ = true;
  std::size_t room = 0;
  std::uint64_t pos = start;
  DictToken token;
  // The first bytes of the previous word.
  char previous[DictToken::kPrefixBytes];
  std::size_t previous_size = 0;
  std::size_t count = 0;
  while (pos < dict.size() && dict.next_token(&pos, &token)) {
    // Equal neighbours are allowed; a word that sorts before the one in
    // front of it makes the halving unsafe.
    // Only the first kPrefixBytes bytes of each word are compared: a
    // looked-up word is shorter, so its comparison with a word is decided
    // within them, and those prefixes ascending is what the halving needs.
    const std::string_view kept = token.word.substr(0, DictToken::kPrefixBytes);
    if (count > 0 && compare_words({previous, previous_size}, kept) > 0) {
      tail_count_ = 0;
      return;
    }
    if (count % tail_stride_ == 0) {
      if (tail_count_ == kTailMaxSamples) {
        // Keep every other sample, so that memory stays bounded.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < tail_count_; i += 2) {
          tail_keys_[kept] = tail_keys_[i];
          tail_offsets_[kept++] = tail_offsets_[i];
        }
        tail_count_ = kept;
        tail_stride_ *= 2;
      }
      if (count % tail_stride_ == 0) {
        if (tail_count_ == room) {
          const std::size_t grown = room == 0 ? 1024 : room * 2;
          void* keys = std::realloc(tail_keys_, grown * sizeof *tail_keys_);
          if (keys != nullptr) tail_keys_ = static_cast<std::uint64_t*>(keys);
          void* offsets =
              keys == nullptr
                  ? nullptr
                  : std::realloc(tail_offsets_, grown * sizeof *tail_offsets_);
          if (offsets == nullptr) {
            tail_count_ = 0;
            return;
          }
          tail_offsets_ = static_cast<std::uint64_t*>(offsets);
          room = grown;
        }
        tail_keys_[tail_count_] = key_of(token.word);
        tail_offsets_[tail_count_++] = token.start;
      }
    }
    previous_size = kept.size();
    std::memcpy(previous, kept.data(), previous_size);
    ++count;
  }
  tail_ready_ = count > kTailMinWords;
}

int WordTable::read_dictionary(DictStream& dict, const FoldedWord& folded,
                               int slot) {
  const std::string_view word = folded.original;
  const std::uint64_t start = slot >= 0 ? entry(slot).offset : 0;
  if (slot == index_count_ - 1 && !tail_tried_ && ++tail_reads_ >= 2) {
    make_tail_samples(dict, start);
  }
  if (slot != index_count_ - 1 || !tail_ready_) {
    if (blocks_words_ == nullptr || slot < 0) {
      return read_forward(dict, start, folded);
    }
    BlockWords& block = blocks_words_[static_cast<std::size_t>(slot)];
    if (block.count == 0) {
      // The words that the read forward from the block's offset yields.
      std::uint64_t pos = start;
      DictToken token;
      int n = 0;
      while (n < kBlockWords && pos < dict.size() &&
             dict.next_token(&pos, &token)) {
        block.keys[n] = key_of(token.word);
        block.starts[n] = token.start;
        ++n;
      }
      block.after = n == kBlockWords ? pos : dict.size();
      block.count = n + 1;
    }
    // Where the keys differ they give compare_words' answer; where they tie
    // the read goes on from that word itself.
    const std::uint64_t key = key_of(folded);
    for (int i = 0; i < block.count - 1; ++i) {
      if (key < block.keys[i]) return -1;
      if (key == block.keys[i]) {
        return read_forward(dict, block.starts[i], folded);
      }
    }
    return read_forward(dict, block.after, folded);
  }
  // The words from `start` on ascend, so those that sort before `word` come
  // first and the read forward stops at the first word that does not. Find
  // the last sample that sorts before `word` and read on from there.
  DictToken token;
  const std::uint64_t key = key_of(folded);
  auto sorts_before = [&](std::size_t i) {
    if (key != tail_keys_[i]) return key > tail_keys_[i];
    std::uint64_t p = tail_offsets_[i];
    dict.next_token(&p, &token);
    return compare_words(word, token.word) > 0;
  };
  if (!sorts_before(0)) return read_forward(dict, start, folded);
  std::size_t lo = 0;            // sorts before `word`
  std::size_t hi = tail_count_;  // from here on: do not
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (sorts_before(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (tail_stride_ == 1) {
    // Every word is a sample: the read stops at the one after `lo`.
    if (hi == tail_count_ || key < tail_keys_[hi]) return -1;
    return read_forward(dict, tail_offsets_[hi], folded);
  }
  return read_forward(dict, tail_offsets_[lo], folded);
}

// --- The lookup
// ----------------------------------------------------------------

int WordTable::look_up(DictStream& dict, const FoldedWord& word,
                       State cached_state) {
  WordTable& table = *this;
  if (cached_state == kUnknown) {
    add_unknown_word(table, word);
    return -1;
  }
  if (table.lookups_ < WordTable::kBucketsAfter) {
    ++table.lookups_;
    if (table.lookups_ == WordTable::kCacheAfter) table.make_cache();
    if (table.lookups_ == WordTable::kBucketsAfter) table.make_buckets();
  }
  if (find_unknown(table, word) == 1) {
    if (word.cacheable()) table.cache(word, WordTable::kRecorded);
    return -1;
  }
  const int slot = find_block(table, word);
  const int answer = table.read_dictionary(dict, word, slot);
  if (answer == 1) {
    if (word.cacheable()) table.cache(word, WordTable::kKnown);
    return 1;
  }
  // Recording the word marks it in the cache; a word that is not recorded
  // (the table is full or memory short) is marked as unknown.
  if (word.cacheable()) table.cache(word, WordTable::kUnknown);
  add_unknown_word(table, word);
  return -1;
}
