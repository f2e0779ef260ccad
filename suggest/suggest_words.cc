#include "suggest/suggest_words.h"

#include <algorithm>
#include <cstdlib>

#include "base/hash.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"

namespace {

void* malloc_block(std::size_t bytes, void*) { return std::malloc(bytes); }
void free_block(void* block, void*) { std::free(block); }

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

SuggestMemory default_suggest_memory() {
  return SuggestMemory{malloc_block, free_block, nullptr};
}

std::size_t SuggestWords::suggestable_size(std::string_view word) {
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

void* SuggestWords::allocate(std::size_t bytes) {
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

void SuggestWords::release_after(int kept_blocks, std::size_t kept_bytes) {
  for (int i = kept_blocks; i < block_count_; ++i) {
    memory_.release(blocks_[i], memory_.context);
  }
  block_count_ = std::min(block_count_, kept_blocks);
  memory_bytes_ = kept_bytes;
}

void SuggestWords::clear() {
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
}

bool SuggestWords::make_sounds() {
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

std::size_t SuggestWords::write_record(std::string_view word) {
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

bool SuggestWords::load(DictStream& dict, const std::string_view* accepted,
                        std::size_t count, DictStream* levels) {
  clear();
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
  // The ids in the order of loading, while loading.
  auto* order =
      static_cast<std::uint32_t*>(memory_.allocate(4 * n, memory_.context));
  if (records_ == nullptr || order == nullptr) {
    if (order != nullptr) memory_.release(order, memory_.context);
    clear();
    return false;
  }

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
    clear();
    return false;
  }
  return true;
}
