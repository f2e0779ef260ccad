// The check of a text (a document open in the language server, a file
// that spellcheck-list -i walks): cut into words by the scanner of
// spellcheck-list (every run of letters and digits with `strict`, else the
// default scanner that skips numbers, addresses and foreign words), each
// word judged as spellcheck-list judges it, and the unknown ones kept as
// byte ranges of the text, in text order.
#ifndef SPELLCHECK_LIST_DOCUMENT_CHECK_H_
#define SPELLCHECK_LIST_DOCUMENT_CHECK_H_

#include <cstddef>
#include <string_view>

#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/word_lookup.h"

// How a document's text is read. Every document is read as plain text for
// now; the modes of code and markup, chosen from a document's language and
// name, will each be a value here.
enum class DocumentMode { kText };

// The mode of a document from its languageId and its URI.
DocumentMode document_mode(std::string_view language_id, std::string_view uri);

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
  // Whether words were left out for lack of memory.
  bool memory_short() const { return memory_short_; }

 private:
  UnknownWord* words_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool memory_short_ = false;
};

struct CheckSettings {
  bool strict = false;
  DocumentMode mode = DocumentMode::kText;
  // The unknown words kept at most: those after are not looked for.
  std::size_t most_words = 0;
};

// What a word of the text is known by: the dictionary, the accepted words
// and the lists of the document's folders (either may be null).
struct KnownWords {
  WordLookup& dictionary;
  const AcceptedWords* accepted;
  const AcceptedChain* folders;
};

// Puts the unknown words of `text` into *out, at most settings.most_words.
// Returns false when the dictionary could not be read through: the words
// found before stay in *out.
bool find_unknown_words(std::string_view text, const CheckSettings& settings,
                        const KnownWords& known, UnknownWords* out);

#endif  // SPELLCHECK_LIST_DOCUMENT_CHECK_H_
