// Loading the lists of words that spellcheck-list accepts although the
// dictionary lacks them: those of --accept and the personal list (-p, or
// ~/.spellcheck-words). A line that is left out is told on standard error.
#ifndef SPELLCHECK_LIST_ACCEPTED_LISTS_H_
#define SPELLCHECK_LIST_ACCEPTED_LISTS_H_

#include <cstdio>

#include "base/status.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/list_options.h"

// Reads the list `path` into *accepted, telling on `err` each line that is
// left out. A list that cannot be read is told and gives false; the
// personal list (`personal`) is read only where it is, and one that is
// there but cannot be read (another user's home) is told and left out.
// With `quiet` (the pipe protocol, where an editor would take any line on
// standard error for the speller's failure), what is left out is not
// told; only a failure that ends the run is.
bool load_accepted_list(const char* path, bool personal, bool quiet,
                        AcceptedWords* accepted, std::FILE* err);

// Reads the list `name` of the folder open as `dir_fd` into *accepted,
// telling it as `shown`, as load_accepted_list reads the personal list:
// a regular file only, one that is missing no trouble. Fails with the
// errno that was told; sets *present when the list is there.
Status load_folder_list(int dir_fd, const char* name, const char* shown,
                        AcceptedWords* accepted, std::FILE* err, bool* present);

// The lists of --accept, quiet in the pipe protocol. Returns false when one
// could not be read.
bool load_accepted_words(const ListOptions& options, AcceptedWords* accepted,
                         std::FILE* err);

// The words of code, from the file code.words beside the dictionary
// `dict_path`, when there is one, read when a word of code is first asked
// for (tell_code_words_trouble tells what failed then). Returns false,
// having told why, when memory is short.
bool load_code_words(const char* dict_path, AcceptedWords* words,
                     std::FILE* err);

// Tells on `err` a failure to read the words of code of load_code_words
// (a missing file is none). Returns whether there was one.
bool tell_code_words_trouble(const AcceptedWords& words, std::FILE* err);

// The personal list: the file of -p, else ~/.spellcheck-words (none under
// --strict, or without a home). Returns it malloc'ed, or nullptr; sets
// *no_memory when it could not be had.
char* personal_list_path(const ListOptions& options, bool* no_memory);

#endif  // SPELLCHECK_LIST_ACCEPTED_LISTS_H_
