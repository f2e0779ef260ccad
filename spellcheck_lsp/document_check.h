// The check of an open document: its text cut into words by the scanner of
// spellcheck-list (every run of letters and digits with `strict`, else the
// default scanner that skips numbers, addresses and foreign words, over
// what the document's mode checks: the markup and code it skips blanked,
// its names cut into their parts), each word judged as spellcheck-list
// judges it, and the unknown ones kept as byte ranges of the text, in text
// order.
#ifndef SPELLCHECK_LSP_DOCUMENT_CHECK_H_
#define SPELLCHECK_LSP_DOCUMENT_CHECK_H_

#include <cstddef>
#include <string_view>

#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/file_mode.h"
#include "spellcheck_list/word_lookup.h"

struct UnknownWord {
  std::size_t offset;  // of its first byte in the text
  std::size_t size;    // in bytes
};

// The unknown words of a text, in a block from malloc.
class UnknownWords {
 public:
  UnknownWords() = default;
  ~UnknownWords();
  UnknownWords(const UnknownWords&) = delete;
  UnknownWords& operator=(const UnknownWords&) = delete;

  std::size_t size() const { return size_; }
  const UnknownWord& operator[](std::size_t i) const { return words_[i]; }
  void clear() {
    size_ = 0;
    memory_short_ = false;
  }
  // Adds `word`; a word that cannot be held is left out and noted.
  void add(UnknownWord word);
  // Whether words were left out, or the text read as text, for lack of
  // memory.
  bool memory_short() const { return memory_short_; }
  void note_memory_short() { memory_short_ = true; }

 private:
  UnknownWord* words_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool memory_short_ = false;
};

struct CheckSettings {
  bool strict = false;
  ReadingMode mode;
  // The unknown words kept at most: those after are not looked for.
  std::size_t most_words = 0;
};

// What a word of the text is known by: the dictionary, the accepted words,
// the lists of the document's folders and the words of code, known in
// names and in every mode but text (any may be null).
struct KnownWords {
  WordLookup& dictionary;
  const AcceptedWords* accepted;
  const AcceptedChain* folders;
  const AcceptedWords* code_words;
};

// Puts the unknown words of `text` into *out, at most settings.most_words.
// Returns false when the dictionary could not be read through: the words
// found before stay in *out.
bool find_unknown_words(std::string_view text, const CheckSettings& settings,
                        const KnownWords& known, UnknownWords* out);

#endif  // SPELLCHECK_LSP_DOCUMENT_CHECK_H_
