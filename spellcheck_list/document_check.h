// The check of a text held whole (a document open in the language server):
// its unknown words found as spellcheck-list lists a file's
// (find_listed_words: read in the mode that a name chooses, cut into words
// by the list's scanners, each word judged as the list judges it), and
// kept as byte ranges of the text, in text order.
#ifndef SPELLCHECK_LIST_DOCUMENT_CHECK_H_
#define SPELLCHECK_LIST_DOCUMENT_CHECK_H_

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "spellcheck_list/accepted_words.h"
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
  const UnknownWord* data() const { return words_; }
  void clear() {
    size_ = 0;
    memory_short_ = false;
  }
  // Adds `word`; a word that cannot be held is left out and noted.
  void add(UnknownWord word);
  // Whether words were left out, or a run of text judged in parts, for
  // lack of memory.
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
  // The text is read in the mode that spellcheck-list gives a file named
  // `name` (its name, else its first line), or in the mode that
  // `forced_mode` names (a --mode), when it names one.
  std::string_view name;
  std::string_view forced_mode;
  // The unknown words kept at most: those after are not kept.
  std::size_t most_words = 0;
};

// What a word of the text is known by: the dictionary, the accepted words,
// the lists of the text's folders and, in names and in every mode but
// text, the words of code (any may be null).
struct KnownWords {
  WordLookup& dictionary;
  const AcceptedWords* accepted;
  const AcceptedChain* folders;
  const AcceptedWords* code_words;
};

// Puts the unknown words of `text` into *out, at most settings.most_words.
// Returns false when the dictionary could not be read through (the words
// found before stay in *out) or memory was short for the reading (told on
// `err`).
bool find_unknown_words(std::string_view text, const CheckSettings& settings,
                        const KnownWords& known, UnknownWords* out,
                        std::FILE* err);

#endif  // SPELLCHECK_LIST_DOCUMENT_CHECK_H_
