// The words behind the word table's last index entry, where a dictionary
// larger than the index's reach goes on: the order keys and offsets of
// every word (of every second, fourth, ... word where they are very
// many), kept only when those words ascend, so that a lookup there halves
// the samples instead of reading every word.
#ifndef CHECKER_TAIL_KEYS_H_
#define CHECKER_TAIL_KEYS_H_

#include <cstddef>
#include <cstdint>

#include "checker/dict_tokens.h"
#include "checker/folded_word.h"

class TailKeys {
 public:
  TailKeys() = default;
  ~TailKeys();
  TailKeys(const TailKeys&) = delete;
  TailKeys& operator=(const TailKeys&) = delete;

  // Counts a read that starts at the last index entry; true when the
  // samples are to be made now: on the second such read, once.
  bool note_read() { return !tried_ && ++reads_ >= 2; }
  // Samples the words of `dict` from offset `start` on. Memory grows with
  // the words up to a bound; when it cannot be had, or the words do not
  // ascend, there are no samples.
  void make(DictBytes& dict, std::uint64_t start);
  // Whether the samples were made and may be used.
  bool ready() const { return ready_; }

  // Where the read forward for `word` from `start` (the offset make()
  // began at) goes on: sets `*from` and returns true; returns false when
  // the dictionary does not hold the word.
  // REQUIRES: ready().
  bool narrow(DictBytes& dict, const FoldedWord& word, std::uint64_t start,
              std::uint64_t* from) {
    // The words from `start` on ascend, so those that sort before `word` come
    // first and the read forward stops at the first word that does not. Find
    // the last sample that sorts before `word` and read on from there.
    DictToken token;
    const std::uint64_t key = word.order_key();
    auto sorts_before = [&](std::size_t i) {
      if (key != keys_[i]) return key > keys_[i];
      std::uint64_t p = offsets_[i];
      next_token(dict, &p, &token);
      return compare_words(word.original, token.word) > 0;
    };
    if (!sorts_before(0)) {
      *from = start;
      return true;
    }
    std::size_t lo = 0;       // sorts before `word`
    std::size_t hi = count_;  // from here on: do not
    while (hi - lo > 1) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (sorts_before(mid)) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    if (stride_ == 1) {
      // Every word is a sample: the read stops at the one after `lo`.
      if (hi == count_ || key < keys_[hi]) return false;
      *from = offsets_[hi];
      return true;
    }
    *from = offsets_[lo];
    return true;
  }

 private:
  // Every word is sampled when there are more than kMinWords; at most
  // kMaxSamples (4 MiB) are kept, beyond which every second, fourth, ...
  // word is.
  static constexpr std::size_t kFirstStride = 1;
  static constexpr std::size_t kMinWords = 64;
  static constexpr std::size_t kMaxSamples = 1 << 18;

  // Each sample's first eight folded bytes, which the halving reads, and
  // where it starts.
  std::uint64_t* keys_ = nullptr;
  std::uint64_t* offsets_ = nullptr;
  std::size_t count_ = 0;
  std::size_t stride_ = kFirstStride;
  int reads_ = 0;
  bool ready_ = false;  // made and usable
  bool tried_ = false;  // made, or found unusable
};

#endif  // CHECKER_TAIL_KEYS_H_
