// The checker of `spellcheck-list -i`: the unknown words of a file's text
// as the list finds them (find_listed_words: in the file's mode; the
// dictionary, the lists of --accept, the personal list, the lists of the
// file's folders and the words of code), with the suggestions of
// --suggest; the words accepted during
// the walk are known and suggested from then on, those added to the
// personal list or to the project's words saved at once.
#ifndef SPELLCHECK_LIST_LIST_FIX_CHECKER_H_
#define SPELLCHECK_LIST_LIST_FIX_CHECKER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/folder_words.h"
#include "spellcheck_list/interactive.h"
#include "spellcheck_list/list_options.h"
#include "spellcheck_list/list_scanner.h"
#include "spellcheck_list/word_lookup.h"
#include "spellcheck_list/word_suggestions.h"

// The file of the project's words that applies to the file `name`:
// .spellcheck-words at the top of its work tree of git, or in the current
// folder when it lies in none. In a block from malloc, or nullptr when
// memory ran short or the file's folder cannot be found (errno set).
char* project_words_path(const char* name);

class ListFixChecker final : public FixChecker {
 public:
  // All of it outlives the checker. `personal_path` is the personal list
  // (nullptr: there is none to save to); `folders` the lists of the
  // files' folders (nullptr: none apply); `strict` as --strict.
  struct Run {
    const ListOptions* options;
    WordLookup* lookup;
    const AcceptedWords* accepted;
    const AcceptedWords* code_words;  // nullptr under --strict
    AcceptedWords* personal;
    const char* personal_path;
    FolderWords* folders;
    DictBytes* dict;
    const char* dict_path;
    bool strict;
    std::FILE* err;  // where memory that runs short is told
  };
  explicit ListFixChecker(const Run& run);
  ListFixChecker(const ListFixChecker&) = delete;
  ListFixChecker& operator=(const ListFixChecker&) = delete;

  bool find_words(std::string_view name, std::string_view text,
                  UnknownWords* out, const char** error) override;
  int suggest(std::string_view word, int max, SuggestionList* out) override;
  bool accepted(std::string_view word) override {
    return run_words_.contains(word);
  }
  bool accept(std::string_view name, std::string_view word, Keep keep,
              const char** error) override;

  // Whether a personal list or project's words could not be saved, or the
  // words could not all be found.
  bool trouble() const { return trouble_; }
  // What went wrong first in keeping a word accepted, or "".
  const char* trouble_message() const { return told_; }

 private:
  // Takes an unknown word that the list found at `place`.
  static void take_place(void* context, WordPlace place, std::size_t size);
  bool accept_word(std::string_view name, std::string_view word, Keep keep,
                   const char** error);
  // Adds `word` to the list file `path`; false with error_ set.
  bool save_to(const char* path, std::string_view word, const char* what);

  Run run_;
  // The words accepted during the walk, whichever way.
  AcceptedWords run_words_;
  const AcceptedWords* sets_[3];
  WordSuggestions suggestions_;
  bool trouble_ = false;
  char error_[512];
  char told_[600] = {};

  // The file at hand while its words are found: its text, the words, and
  // the start of the line of the last word (places come in text order).
  std::string_view text_;
  UnknownWords* out_ = nullptr;
  std::uint64_t line_ = 1;
  std::size_t line_start_ = 0;
};

#endif  // SPELLCHECK_LIST_LIST_FIX_CHECKER_H_
