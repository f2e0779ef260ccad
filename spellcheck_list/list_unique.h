// A set of distinct words as the checker compares them: words that compare
// equal in the checker's word order (so "Teh" and "teh") are one word. It
// holds the unknown words that spellcheck-list has listed, for --unique,
// and the accepted words (accepted_words.h). Memory grows with the number of
// distinct words recorded and nothing else; every allocation is checked.
//
// The words are found through an OpenSet of pointers to them, grown to
// twice their number. A table that cannot grow takes words until one cell
// is left empty; the words recorded past that are searched one after the
// other, and go into the table when it next grows. So memory that runs
// short only makes the search slower.
#ifndef SPELLCHECK_LIST_LIST_UNIQUE_H_
#define SPELLCHECK_LIST_LIST_UNIQUE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/allocator.h"
#include "base/open_set.h"
#include "base/word_arena.h"

class UniqueWords {
 public:
  // The words are packed into blocks of `chunk_bytes` from `memory`,
  // which also gives the table's cells; with 0 every word has a block of
  // its own (so that a test can refuse single words).
  // They compare as `compare` says: folded, or byte for byte (the
  // spellings of the case rules, where "Oder" and "oder" are two words).
  enum class Compare { kFolded, kExact };
  explicit UniqueWords(const Memory& memory = Memory(),
                       std::size_t chunk_bytes = 256 * 1024,
                       Compare compare = Compare::kFolded);
  explicit UniqueWords(Compare compare)
      : UniqueWords(Memory(), 256 * 1024, compare) {}
  ~UniqueWords();
  UniqueWords(const UniqueWords&) = delete;
  UniqueWords& operator=(const UniqueWords&) = delete;

  enum Result {
    kAdded,     // no equal word was recorded; `word` now is
    kSeen,      // an equal word is recorded
    kNoMemory,  // no equal word is recorded, and `word` could not be
  };
  Result insert(std::string_view word);
  // Makes room for about `words` words in all without the table growing
  // on the way (up to a bound); where memory is short, it grows later.
  void reserve(std::size_t words);
  // Whether a word equal to `word` is recorded.
  bool contains(std::string_view word) const;
  // Whether a word equal to `word` as the checker compares (A-Z folded) is
  // recorded, whichever way the set compares.
  bool contains_folded(std::string_view word) const;

  std::size_t size() const { return count_; }

  // Calls f(word) with each recorded word, as it was given, in the order
  // of recording.
  template <typename F>
  void for_each(F f) const;

 private:
  struct Node {
    Node* later;  // the next word recorded
    std::uint64_t hash;
    std::size_t size;  // the word's bytes follow the node

    std::string_view word() const {
      return {reinterpret_cast<const char*>(this + 1), size};
    }
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
  };

  // Makes the table `cells` cells (a power of two) and puts every word in
  // it; the table stays as it was when the memory is refused.
  void grow_to(std::size_t cells);
  // The word equal to `word` among those recorded outside the table.
  const Node* find_outside(std::string_view word, std::uint64_t hash) const;

  Memory memory_;
  WordArena nodes_;
  bool exact_;
  OpenSet<Node*> table_;
  std::size_t count_ = 0;
  std::size_t in_table_ = 0;  // the words recorded first, in table_
  Node* first_ = nullptr;
  Node* last_ = nullptr;
  Node* first_outside_ = nullptr;  // the first word not in table_, if any
};

template <typename F>
void UniqueWords::for_each(F f) const {
  for (const Node* n = first_; n != nullptr; n = n->later) f(n->word());
}

#endif  // SPELLCHECK_LIST_LIST_UNIQUE_H_
