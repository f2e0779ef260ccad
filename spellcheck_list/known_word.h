// The judgement of a word of the text that spellcheck-list and the
// language server share: a word is known when the dictionary holds it, or
// the accepted words, or the list of a folder that applies to the text;
// in code and names also when the words of code hold it, or the words a
// file accepts itself, or, for a part of a name, when it is known words
// run together.
#ifndef SPELLCHECK_LIST_KNOWN_WORD_H_
#define SPELLCHECK_LIST_KNOWN_WORD_H_

#include <cstring>
#include <string_view>

#include "checker/folded_word.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/list_scanner.h"
#include "spellcheck_list/word_lookup.h"

// Whether `word` is in `lookup`'s dictionary, in `accepted` or in a list
// of `folders` (either may be null: no words).
inline bool is_known_word(WordLookup& lookup, const FoldedWord& word,
                          const AcceptedWords* accepted,
                          const AcceptedChain* folders) {
  if (lookup.check_word(word) == 1) return true;
  if (accepted != nullptr && accepted->contains(word.original)) return true;
  return folders != nullptr && folders->contains(word.original);
}

// How a word of a text is judged besides the dictionary and the lists.
enum WordFlags : unsigned {
  kByCodeWords = 1,  // the words of code make it known
  // A part of a name: known too when it is two or three known words run
  // together (getmalloc: get, malloc; see is_run_together).
  kNamePart = 2,
};

// The lists that a word of a text is known by besides the dictionary;
// any may be null (no words).
struct WordLists {
  const AcceptedWords* accepted;    // --accept, the personal list
  const AcceptedChain* folders;     // the lists of the text's folders
  const AcceptedWords* code_words;  // for words judged kByCodeWords
  const AcceptedWords* file_words;  // the words the text accepts itself
};

// Whether `word` (of at most kMaxWord bytes) is known by the dictionary or
// the lists as `flags` say, run-together words aside.
inline bool is_known_alone(WordLookup& lookup, std::string_view word,
                           const WordLists& lists, unsigned flags) {
  char bytes[WordScanner::kCarryRoom] = {};
  std::memcpy(bytes, word.data(), word.size());
  const FoldedWord folded(std::string_view(bytes, word.size()), sizeof bytes);
  if (lookup.check_word(folded) == 1) return true;
  if (lists.accepted != nullptr && lists.accepted->contains(word)) return true;
  if (lists.file_words != nullptr && lists.file_words->contains(word)) {
    return true;
  }
  if (lists.folders != nullptr && lists.folders->contains(word)) return true;
  return (flags & kByCodeWords) != 0 && lists.code_words != nullptr &&
         lists.code_words->contains(word);
}

// Whether `word` is two or three known words run together: each of two
// letters or more, the last of four or more (so that an ending such as
// -ion or -ing makes no word known: funcion).
inline bool is_run_together(WordLookup& lookup, std::string_view word,
                            const WordLists& lists, unsigned flags) {
  const std::size_t n = word.size();
  const auto piece = [&](std::size_t from, std::size_t to) {
    return is_known_alone(
        lookup, std::string_view(word.data() + from, to - from), lists, flags);
  };
  for (std::size_t cut = 2; cut + 4 <= n; ++cut) {
    if (!piece(0, cut)) continue;
    if (piece(cut, n)) return true;
    for (std::size_t second = cut + 2; second + 4 <= n; ++second) {
      if (piece(cut, second) && piece(second, n)) return true;
    }
  }
  return false;
}

// Whether the word `word` of a text, judged as `flags` say, is known.
inline bool is_known_in_text(WordLookup& lookup, const FoldedWord& word,
                             const WordLists& lists, unsigned flags) {
  if (is_known_word(lookup, word, lists.accepted, lists.folders)) return true;
  const std::string_view original = word.original;
  if ((flags & kByCodeWords) != 0 && lists.code_words != nullptr &&
      lists.code_words->contains(original)) {
    return true;
  }
  if (lists.file_words != nullptr && lists.file_words->contains(original)) {
    return true;
  }
  return (flags & kNamePart) != 0 &&
         is_run_together(lookup, original, lists, flags);
}

#endif  // SPELLCHECK_LIST_KNOWN_WORD_H_
