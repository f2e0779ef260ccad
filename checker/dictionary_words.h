// Every word of a dictionary in one flat hash of folded keys, for a
// dictionary whose words ascend: a lookup is then one probe instead of a
// search of the index and a read of the dictionary.
//
// The read forward of a lookup finds a word exactly when the dictionary
// holds it if the dictionary's words (each token up to a NUL byte) never
// descend in the order of compare_words, whatever the (checked) index: it
// starts at an index word that does not sort after the word, or at the
// first word, and stops at the first word that does not sort before it.
// So the set is made only for such a dictionary; for any other, the
// lookup keeps its answers, which depend on the order.
#ifndef CHECKER_DICTIONARY_WORDS_H_
#define CHECKER_DICTIONARY_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/allocator.h"
#include "checker/dict_bytes.h"
#include "checker/folded_word.h"

class DictionaryWords {
 public:
  DictionaryWords() = default;
  ~DictionaryWords() { clear(); }
  DictionaryWords(const DictionaryWords&) = delete;
  DictionaryWords& operator=(const DictionaryWords&) = delete;

  // Makes the set of the words of `dict`, which must hold its bytes whole
  // (mapped or read), with memory from `memory`. False, with no set, when
  // the bytes are not held, the words descend somewhere, or memory is
  // short.
  bool make(DictBytes& dict, const Memory& memory);
  bool made() const { return cells_ != nullptr; }
  void clear();

  // Whether the dictionary holds a word that compares equal to `word`.
  // REQUIRES: made(), word.cacheable().
  bool contains(const FoldedWord& word) const {
    // The dictionary's last byte is read as a lookup without the set
    // would read the dictionary: a mapped file cut short since faults
    // here, under the caller's guard, and the run is told of it as before.
    static_cast<void>(*last_byte_);
    std::size_t i = word.hash & mask_;
    for (;;) {
      const Cell& c = cells_[i];
      if (std::memcmp(c.key, word.key, sizeof c.key) == 0) return true;
      if (c.key[FoldedWord::kLengthByte] == 0) return false;
      i = (i + 1) & mask_;
    }
  }
  std::size_t word_count() const { return count_; }

 private:
  // A FoldedWord key; all zero when empty (no word has length 0).
  struct alignas(32) Cell {
    unsigned char key[32];
  };
  static_assert(sizeof(Cell) == sizeof FoldedWord::key);

  Cell* cells_ = nullptr;
  const volatile unsigned char* last_byte_ = nullptr;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
  Memory memory_;
};

#endif  // CHECKER_DICTIONARY_WORDS_H_
