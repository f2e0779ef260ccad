// The one question that spellcheck-list asks of a dictionary: is this word
// in it? The lister asks it through this interface, so that its tests and
// fuzzers can answer from a plain model instead of a dictionary file.
#ifndef SPELLCHECK_LIST_WORD_LOOKUP_H_
#define SPELLCHECK_LIST_WORD_LOOKUP_H_

#include <cstdio>
#include <type_traits>

#include "checker/checker_limits.h"
#include "checker/word_table.h"

// The lookup of the text's words, in the engine's folded form.
class WordLookup {
 public:
  // 1 when the word is in the dictionary, -1 when not.
  // REQUIRES: word.original is 1 to kMaxWord letters and digits.
  virtual int check_word(const FoldedWord& word) = 0;
  // Asks for what a lookup of `word` reads first to be fetched, while the
  // word before it is looked up. Changes nothing.
  virtual void prefetch(const FoldedWord& word) { (void)word; }
  // Calls fn(context), the lookups of a block of text, with the
  // dictionary's reads guarded. Returns false when the dictionary could
  // not be read through (it changed, or a read failed): the lookups since
  // then answered 1, so that nothing was listed from them, and the listing
  // stops; tell_failure() says why.
  virtual bool guarded(void (*fn)(void*), void* context) {
    fn(context);
    return true;
  }
  virtual void tell_failure(std::FILE* err) { (void)err; }
  template <typename Fn>
  bool guard(Fn&& fn) {
    using Call = std::remove_reference_t<Fn>;
    return guarded([](void* f) { (*static_cast<Call*>(f))(); }, &fn);
  }

 protected:
  // Not deleted through this interface, so the program needs no deleting
  // destructor and no C++ runtime library for one.
  ~WordLookup() = default;
};

#endif  // SPELLCHECK_LIST_WORD_LOOKUP_H_
