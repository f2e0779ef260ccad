// For each index block that a lookup has read: the order keys and the
// offsets of its first few words, so that a later read forward from the
// block compares numbers, and reads the words themselves only where the
// keys tie or the block runs longer.
#ifndef CHECKER_BLOCK_WORDS_H_
#define CHECKER_BLOCK_WORDS_H_

#include <cstdint>

#include "base/allocator.h"
#include "checker/dict_bytes.h"

class BlockWords {
 public:
  BlockWords() = default;
  ~BlockWords();
  BlockWords(const BlockWords&) = delete;
  BlockWords& operator=(const BlockWords&) = delete;

  // Makes room, from `speed`, for the words of `blocks` blocks, in zeroed
  // pages that take memory only as blocks are read; without it there are
  // none.
  void make(const Memory& speed, int blocks);
  bool made() const { return blocks_ != nullptr; }

  // Where the read forward from the block of index slot `slot`, which
  // starts at offset `start` of `dict`, goes on for a word of order key
  // `key`: sets `*from` and returns true; returns false when the word
  // sorts before a word the read meets first, so that the dictionary does
  // not hold it. The block's words are read the first time.
  // REQUIRES: made(); slot is below the `blocks` made.
  bool narrow(DictBytes& dict, int slot, std::uint64_t start, std::uint64_t key,
              std::uint64_t* from) {
    Block& block = blocks_[slot];
    if (block.count == 0) fill(dict, start, &block);
    // Where the keys differ they give compare_words' answer; where they tie
    // the read goes on from that word itself.
    for (int i = 0; i < block.count - 1; ++i) {
      if (key < block.keys[i]) return false;
      if (key == block.keys[i]) {
        *from = block.starts[i];
        return true;
      }
    }
    *from = block.after;
    return true;
  }

 private:
  // The first words of an index block, from its offset on: their keys
  // and where they start, and where the read goes on after them.
  static constexpr int kWords = 8;
  struct Block {
    std::uint64_t keys[kWords];
    std::uint64_t starts[kWords];
    std::uint64_t after;
    int count;  // words kept, plus one; 0: not read yet
  };

  // Reads the words that the read forward from `start` yields first.
  static void fill(DictBytes& dict, std::uint64_t start, Block* block);

  Block* blocks_ = nullptr;
  Memory memory_;  // where blocks_ came from
};

#endif  // CHECKER_BLOCK_WORDS_H_
