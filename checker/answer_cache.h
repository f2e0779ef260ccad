// The word table's answer cache: what a lookup found for a folded word,
// in a fixed number of entries indexed by the word's hash, a newer word
// taking the place of an older one. The answer of a dictionary read
// depends only on the folded word, the dictionary and the index, none of
// which change once the lookups have begun, so a cached answer stays
// true.
#ifndef CHECKER_ANSWER_CACHE_H_
#define CHECKER_ANSWER_CACHE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/allocator.h"
#include "checker/folded_word.h"

class AnswerCache {
 public:
  // What the cache knows of a word.
  enum State : unsigned char {
    kNone = 0,      // nothing cached
    kKnown = 1,     // in the dictionary
    kUnknown = 2,   // not in the dictionary, not in the unknown-word region
    kRecorded = 3,  // in the unknown-word region
  };

  AnswerCache() = default;
  ~AnswerCache();
  AnswerCache(const AnswerCache&) = delete;
  AnswerCache& operator=(const AnswerCache&) = delete;

  // Makes the (empty) entries from `speed`; without them the cache knows
  // nothing and keeps nothing.
  void make(const Memory& speed);
  bool made() const { return entries_ != nullptr; }

  // What the cache knows of `word`.
  State find(const FoldedWord& word) const {
    if (entries_ == nullptr || !word.cacheable()) return kNone;
    const Entry& e = entries_[word.hash & (kEntries - 1)];
    // Compares all but the state byte, eight bytes at a time.
    std::uint64_t a[4];
    std::uint64_t b[4];
    std::memcpy(a, e.bytes, sizeof a);
    std::memcpy(b, word.key, sizeof b);
    const std::uint64_t state_mask = std::endian::native == std::endian::little
                                         ? ~(0xFFull << 56)
                                         : ~0xFFull;
    const std::uint64_t diff = (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) |
                               ((a[3] ^ b[3]) & state_mask);
    if (diff != 0) return kNone;
    return static_cast<State>(e.bytes[sizeof e.bytes - 1]);
  }

  // Keeps `state` for a cacheable `word`, in place of what its entry held.
  void store(const FoldedWord& word, State state) {
    if (entries_ == nullptr || !word.cacheable()) return;
    Entry& e = entries_[word.hash & (kEntries - 1)];
    std::memcpy(e.bytes, word.key, sizeof e.bytes);
    e.bytes[sizeof e.bytes - 1] = state;
  }

  // Asks the processor to fetch the entry of `word`. Changes nothing.
  void prefetch(const FoldedWord& word) const {
    if (entries_ != nullptr) {
      __builtin_prefetch(entries_ + (word.hash & (kEntries - 1)));
    }
  }

 private:
  struct alignas(32) Entry {
    unsigned char bytes[32];  // a FoldedWord key, the state in its last byte
  };
  static_assert(sizeof(Entry) == sizeof FoldedWord::key);
  static constexpr std::size_t kEntries = 1 << 16;  // 2 MiB

  Entry* entries_ = nullptr;
  Memory memory_;  // where entries_ came from
};

#endif  // CHECKER_ANSWER_CACHE_H_
