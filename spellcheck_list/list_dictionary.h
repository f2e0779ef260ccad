// The dictionary of spellcheck-list: the checker's word table, index and
// lookup with spellcheck's table, so that every word of a sorted
// dictionary gets the answer that spellcheck gives it (with --strict), and
// the case rules of case_rules.h on top of it by default. The index is the
// file FILEdx beside the dictionary FILE when that matches it and fits the
// table (as spellcheck's `dictdx` beside `dict`); else the one that
// spellcheck-list keeps in the cache folder (index_cache.h), built there
// when missing or out of date, sampled so that it fits the table; where
// that cannot be written, the index is built in memory for the run. An
// unsorted dictionary is looked up as a set of its words.
#ifndef SPELLCHECK_LIST_LIST_DICTIONARY_H_
#define SPELLCHECK_LIST_LIST_DICTIONARY_H_

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "checker/checker_limits.h"
#include "checker/dict_bytes.h"
#include "checker/dictionary_files.h"
#include "checker/word_table.h"
#include "spellcheck_list/list_unique.h"
#include "spellcheck_list/word_lookup.h"

// The dictionary to read: `given` (--dict) when it is not null; otherwise
// `dict` in the current directory when it is a regular file or a link to
// one (as spellcheck reads it); otherwise the file that the environment
// variable SPELLCHECK_DICT names, when it is set and not empty; otherwise the
// installed default, kDefaultDictionary.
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

  // Opens the dictionary `dict_path` and loads or builds its index, and
  // reads it through for its order and, with `case_rules`, for the
  // spellings of its words with capitals. Returns false, after saying why
  // on `err`, when the dictionary cannot be opened or read through.
  bool open(const char* dict_path, bool case_rules, std::FILE* err);
  // Tells on `err` what the user must know of the dictionary opened: that
  // it is out of order (and looked up as a set), or holds no word.
  void tell_notes(std::FILE* err);

  int check_word(const FoldedWord& word) override;
  void prefetch(const FoldedWord& word) override;
  bool guarded(void (*fn)(void*), void* context) override;
  void tell_failure(std::FILE* err) override;

  // The dictionary's words, for the suggestions.
  DictBytes& words() { return dict_; }

 private:
  static void survey_word(void* self, const DictToken& token, int order);
  static void add_unsorted_word(void* self, const DictToken& token, int order);
  void end_group();
  // The survey kept in the cache file `path` for the dictionary of status
  // `st`: true when it is that dictionary's and was read whole.
  bool load_survey(const char* path, const struct stat& st);
  void save_survey(const char* path, const struct stat& st) const;
  int case_answer(std::string_view word) const;
  bool load_or_build_index(std::int64_t words);

  WordTable table_;
  DictBytes dict_;
  const char* dict_path_ = "";
  bool case_rules_ = false;
  // What the dictionary's survey found.
  std::int64_t words_ = 0;
  IndexReport order_;
  // The case rules' view of the dictionary: the words that it spells with
  // a capital (forms_, byte for byte; folded, the words it holds with a
  // capital), and among them those it holds in lower case too
  // (capitals_and_lower_, in small blocks: they are few). A word of the
  // dictionary without a capital spelling is held in lower case.
  UniqueWords forms_{UniqueWords::Compare::kExact};
  UniqueWords capitals_and_lower_{Memory(), 16 * 1024};
  // The run of words of the survey that compare equal (folded), while it
  // lasts: the first of them and what cases it holds.
  char group_word_[kMaxWord] = {};
  std::size_t group_size_ = 0;
  bool group_capital_ = false;
  bool group_lower_ = false;
  // Memory ran short for the case rules' sets: case is folded.
  bool case_short_ = false;
  // The words of an unsorted dictionary, which are looked up here instead
  // of by their order (unsorted_ when every word is held).
  UniqueWords all_words_;
  bool unsorted_ = false;
};

#endif  // SPELLCHECK_LIST_LIST_DICTIONARY_H_
