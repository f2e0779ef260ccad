#include "checker/word_table.h"

#include <algorithm>
#include <cstdlib>

#include "checker/index_check.h"
#include "checker/read_forward.h"

namespace {

// The read forward of the design: from `pos`, read dictionary words until
// one compares equal to `word` (1) or sorts after it, or the dictionary
// ends (-1).
int read_forward(DictBytes& dict, std::uint64_t pos, const FoldedWord& word) {
  const std::size_t n = word.original.size();
  if (word.cacheable()) return read_forward(dict, pos, word.key, n);
  unsigned char folded[kMaxReadForward];
  if (n > sizeof folded) return -1;  // longer than any word looked up
  for (std::size_t i = 0; i < n; ++i) {
    folded[i] = fold_byte(static_cast<unsigned char>(word.original[i]));
  }
  return read_forward(dict, pos, folded, n);
}

}  // namespace

WordTable::WordTable(int capacity, const TableMemory& memory)
    : memory_(memory), arena_(memory.words, memory.chunk_bytes) {
  if (capacity > 0) {
    // Zeroed pages that are touched only as the slots fill.
    const auto n = static_cast<std::size_t>(capacity);
    entries_ = static_cast<WordEntry*>(std::calloc(n, sizeof(WordEntry)));
    if (keys_.make(n) && entries_ != nullptr) capacity_ = capacity;
  }
}

WordTable::~WordTable() { std::free(entries_); }

int WordTable::add_index_entry(std::string_view word, std::uint64_t offset) {
  if (entry_count_ >= capacity_ || entry_count_ != index_count_) return -1;
  const char* copy = arena_.copy(word);
  if (copy == nullptr) return -1;
  WordEntry& e = entries_[static_cast<std::size_t>(entry_count_)];
  e.word = copy;
  e.length = word.size();
  e.offset = offset;
  keys_.set(entry_count_, order_key(word));
  ++entry_count_;
  ++index_count_;
  return 1;
}

void WordTable::clear_index() {
  index_count_ = 0;
  entry_count_ = 0;
  arena_.release();
}

// --- The unknown-word region -------------------------------------------------

int WordTable::find_unknown(const FoldedWord& word) const {
  if (entry_count_ == index_count_) return -1;
  if (!unknown_.made()) {
    for (int slot = index_count_; slot < entry_count_; ++slot) {
      if (compare_words(word.original, this->word(slot)) == 0) return 1;
    }
    return -1;
  }
  const bool found = unknown_.find(word.hash, [&](int slot) {
    return compare_words(word.original, this->word(slot)) == 0;
  });
  return found ? 1 : -1;
}

bool WordTable::make_unknown_hash() {
  if (!unknown_.tried() && capacity_ > index_count_) {
    unknown_.make(memory_.speed,
                  static_cast<std::size_t>(capacity_ - index_count_));
  }
  return unknown_.made() || capacity_ == index_count_;
}

void WordTable::add_unknown_word(const FoldedWord& word) {
  if (entry_count_ >= capacity_) return;
  // Made with the first unknown word, for the whole region; without it
  // find_unknown scans the region.
  make_unknown_hash();
  const char* copy = arena_.copy(word.original);
  if (copy == nullptr) return;
  const int slot = entry_count_;
  WordEntry& e = entries_[static_cast<std::size_t>(slot)];
  e.word = copy;
  e.length = word.original.size();
  if (unknown_.made()) unknown_.insert(word.hash, slot);
  cache_.store(word, AnswerCache::kRecorded);
  ++entry_count_;
}

// --- The index ---------------------------------------------------------------

int WordTable::find_block(const FoldedWord& folded) const {
  const std::string_view word = folded.original;
  const std::uint64_t key = folded.order_key();
  const auto compare = [&](int slot) {
    const std::uint64_t other = keys_[slot];
    if (key != other) return key < other ? -1 : 1;
    const WordEntry& e = entries_[static_cast<std::size_t>(slot)];
    return compare_words(word, {e.word, e.length});
  };
  if (!buckets_.cover(index_count_)) {
    return find_block_by(index_count_, compare);
  }
  // The index ascends strictly: the slots before the word's bucket sort
  // before it, those after the bucket after it, and the slot the halving
  // of all slots finds is the one found in the bucket, or the last before
  // it (slot 0 when there is none).
  int lo;
  int hi;
  buckets_.range(key, &lo, &hi);
  const int before = lo > 0 ? lo - 1 : 0;
  if (lo == hi) return before;
  const int found =
      find_block_by(hi - lo, [&](int i) { return compare(lo + i); });
  if (found == 0 && compare(lo) < 0) return before;
  return lo + found;
}

void WordTable::make_buckets() {
  if (index_count_ < IndexBuckets::kMinSlots) return;
  for (int slot = 1; slot < index_count_; ++slot) {
    const std::uint64_t a = keys_[slot - 1];
    const std::uint64_t b = keys_[slot];
    if (a > b || (a == b && compare_words(word(slot - 1), word(slot)) >= 0)) {
      return;
    }
  }
  buckets_.make(memory_.speed, keys_, index_count_);
}

// --- The lookup --------------------------------------------------------------

void WordTable::make_cache() {
  if (index_count_ > 0) block_words_.make(memory_.speed, index_count_);
  cache_.make(memory_.speed);
  if (!cache_.made()) return;
  // What the unknown-word region holds so far is answered from it too.
  for (int slot = index_count_; slot < entry_count_; ++slot) {
    cache_.store(FoldedWord(word(slot)), AnswerCache::kRecorded);
  }
}

int WordTable::read_dictionary(DictBytes& dict, const FoldedWord& word,
                               int slot) {
  const std::uint64_t start = slot >= 0 ? entry(slot).offset : 0;
  // With no index at all, slot is -1: the whole dictionary lies behind the
  // (missing) last entry.
  const bool last = slot == index_count_ - 1;
  if (last && tail_.note_read()) tail_.make(dict, start);
  std::uint64_t from = start;
  if (last && tail_.ready()) {
    if (!tail_.narrow(dict, word, start, &from)) return -1;
  } else if (block_words_.made() && slot >= 0) {
    if (!block_words_.narrow(dict, slot, start, word.order_key(), &from)) {
      return -1;
    }
  }
  return read_forward(dict, from, word);
}

bool WordTable::make_words(DictBytes& dict) {
  // The set answers as the read forward does only from an index that
  // keeps the rule of an index file, as a loaded one does.
  IndexCheck check(dict);
  for (int slot = 0; slot < index_count_; ++slot) {
    const WordEntry& e = entry(slot);
    if (!check.line(word(slot), e.length, e.offset)) return false;
  }
  return words_.make(dict, memory_.speed);
}

int WordTable::look_up(DictBytes& dict, const FoldedWord& word,
                       AnswerCache::State cached_state) {
  if (cached_state == AnswerCache::kUnknown) {
    add_unknown_word(word);
    return -1;
  }
  if (words_after_ == 0) {
    words_after_ = std::max(kWordsAfter, dict.size() / kDictBytesPerLookup);
  }
  if (lookups_ < std::max(kBucketsAfter, words_after_)) {
    ++lookups_;
    if (lookups_ == kCacheAfter) make_cache();
    if (lookups_ == kBucketsAfter) make_buckets();
    // A dictionary that does not ascend, or memory that is short, leaves
    // the lookup as it is.
    if (lookups_ == words_after_) make_words(dict);
  }
  if (find_unknown(word) == 1) {
    cache_.store(word, AnswerCache::kRecorded);
    return -1;
  }
  const int answer = words_.made() && word.cacheable()
                         ? (words_.contains(word) ? 1 : -1)
                         : read_dictionary(dict, word, find_block(word));
  if (answer == 1) {
    cache_.store(word, AnswerCache::kKnown);
    return 1;
  }
  // Recording the word marks it in the cache; a word that is not recorded
  // (the table is full or memory short) is marked as unknown.
  cache_.store(word, AnswerCache::kUnknown);
  add_unknown_word(word);
  return -1;
}
