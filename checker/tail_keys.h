// The words behind the word table's last index entry, where a dictionary
// larger than the index's reach goes on: the order keys and offsets of
// every word (of every second, fourth, ... word where they are very
// many), kept only when those words ascend, so that a lookup there halves
// the samples instead of reading every word.
#ifndef CHECKER_TAIL_KEYS_H_
#define CHECKER_TAIL_KEYS_H_

#include <cstddef>
#include <cstdint>

#include "dict_stream.h"
#include "folded_word.h"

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
  void make(DictStream& dict, std::uint64_t start);
  // Whether the samples were made and may be used.
  bool ready() const { return ready_; }

  // Where the read forward for `word` from `start` (the offset make()
  // began at) goes on: sets `*from` and returns true; returns false when
  // the dictionary does not hold the word.
  // REQUIRES: ready().
  bool narrow(DictStream& dict, const FoldedWord& word, std::uint64_t start,
              std::uint64_t* from);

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
