// A set of distinct words as the checker compares them: words that compare
// equal in the checker's word order (so "Teh" and "teh") are one word; or,
// made with Compare::kExact, byte for byte (the spellings of the case
// rules, where "Oder" and "oder" are two words). It
// holds the unknown words that spellcheck-list has listed, for --unique,
// and the accepted words (accepted_words.h). Memory grows with the number of
// distinct words recorded and nothing else; every allocation is checked, and a
// table that cannot grow only makes the search slower.
#ifndef SPELLCHECK_LIST_LIST_UNIQUE_H_
#define SPELLCHECK_LIST_LIST_UNIQUE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/allocator.h"
#include "base/word_arena.h"

class UniqueWords {
 public:
  // The words are packed into blocks of `chunk_bytes` from `memory`,
  // which also gives the hash's buckets; with 0 every word has a block of
  // its own (so that a test can refuse single words). They compare as
  // `compare` says.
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
    Node* next;   // in the bucket's chain
    Node* later;  // the next word recorded
    std::uint64_t hash;
    std::size_t size;  // the word's bytes follow the node

    std::string_view word() const {
      return {reinterpret_cast<const char*>(this + 1), size};
    }
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
  };

  void grow();
  void grow_to(std::size_t bucket_count);
  const Node* find(std::string_view word, std::uint64_t hash) const;

  Memory memory_;
  WordArena nodes_;
  bool exact_;
  Node** buckets_ = nullptr;
  std::size_t bucket_count_ = 0;  // zero or a power of two
  std::size_t count_ = 0;
  Node* first_ = nullptr;
  Node* last_ = nullptr;
};

template <typename F>
void UniqueWords::for_each(F f) const {
  for (const Node* n = first_; n != nullptr; n = n->later) f(n->word());
}

#endif  // SPELLCHECK_LIST_LIST_UNIQUE_H_
