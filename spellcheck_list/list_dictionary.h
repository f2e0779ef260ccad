// The dictionary of spellcheck-list: the checker's word table, index and
// lookup with spellcheck's configuration, so that every word gets the
// answer that spellcheck gives it. The index of a dictionary FILE is the
// file FILEdx, as `dictdx` belongs to `dict`; where it cannot be written,
// the index is built in memory for the run.
#ifndef SPELLCHECK_LIST_LIST_DICTIONARY_H_
#define SPELLCHECK_LIST_LIST_DICTIONARY_H_

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "checker/dict_bytes.h"
#include "checker/word_table.h"
#include "spellcheck_list/word_lookup.h"

// The dictionary to read: `given` (--dict) when it is not null; otherwise
// `dict` in the current directory when there is one (as spellcheck reads
// it); otherwise the file that the environment variable SPELLCHECK_DICT
// names, when it is set and not empty; otherwise the installed default,
// kDefaultDictionary.
const char* find_dictionary(const char* given);

extern const char kDefaultDictionary[];

// The dictionary that `-d NAME` names: the file NAME when NAME holds a `/`
// or a file of that name is there; else the installed dictionary NAME
// (NAME.dict beside kDefaultDictionary, or NAME itself when it ends in
// `.dict`). The name built is malloc'ed into *owned, for the caller to
// free; nullptr when there is no memory for it.
const char* named_dictionary(const char* name, char** owned);

class ListDictionary final : public WordLookup {
 public:
  ListDictionary();
  ~ListDictionary();
  ListDictionary(const ListDictionary&) = delete;
  ListDictionary& operator=(const ListDictionary&) = delete;

  // Opens the dictionary `dict_path` and loads or builds its index,
  // telling on `err` what the user must know: an index too large for the
  // table, a dictionary found out of order, a dictionary without a word.
  // Returns false, after saying
  // why on `err`, when the dictionary cannot be opened.
  bool open(const char* dict_path, std::FILE* err);

  int check_word(const FoldedWord& word) override;
  void prefetch(const FoldedWord& word) override;
  bool guarded(void (*fn)(void*), void* context) override;
  void tell_failure(std::FILE* err) override;

  // The dictionary's words, for the suggestions.
  DictBytes& words() { return dict_; }

 private:
  WordTable table_;
  DictBytes dict_;
  char* index_path_ = nullptr;
  const char* dict_path_ = "";
};

#endif  // SPELLCHECK_LIST_LIST_DICTIONARY_H_
