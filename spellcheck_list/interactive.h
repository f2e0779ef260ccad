// `spellcheck-list -i FILE...`: each file's unknown words shown one by one
// on the terminal, in their line with the lines around it and numbered
// suggestions, each fixed by a key (a number replaces it by that
// suggestion, r by typed text, R every occurrence in the file; a accepts
// it for the run, i adds it to the personal list, p to the project's
// words; s or space skips it, b goes back one; q writes the file and goes
// to the next, x leaves the file unchanged). A file is written once, when
// it is done and only if something changed, whole through a new file in
// its folder that takes its name once complete (base/file_replacement.h),
// with its mode, and through a symbolic link to the file it names; --backup
// keeps the file as it was in FILE.bak. A file changed on disk meanwhile is
// told and not written.
#ifndef SPELLCHECK_LIST_INTERACTIVE_H_
#define SPELLCHECK_LIST_INTERACTIVE_H_

#include <cstddef>
#include <string_view>

#include "spellcheck_list/document_check.h"
#include "spellcheck_list/fix_session.h"
#include "suggest/suggester.h"

// What the walk asks of the checker.
class FixChecker {
 public:
  // Puts the unknown words of `text`, the file `name`, into *out in text
  // order. False when they cannot be found (the dictionary could not be
  // read, memory ran short); `error` then says why.
  virtual bool find_words(std::string_view name, std::string_view text,
                          UnknownWords* out, const char** error) = 0;
  // Up to `max` suggestions for `word`, most likely first; the count.
  virtual int suggest(std::string_view word, int max, SuggestionList* out) = 0;
  // Whether `word` has been accepted in this run.
  virtual bool accepted(std::string_view word) = 0;
  // Accepts `word` for the run; with `personal`, adds it to the personal
  // list too, with `project` to the project's words of the file `name`.
  // False, with `error` set, when it cannot be saved (it is accepted for
  // the run all the same where memory allows).
  enum Keep { kRun, kPersonal, kProject };
  virtual bool accept(std::string_view name, std::string_view word, Keep keep,
                      const char** error) = 0;

 protected:
  // Not deleted through this interface, so the program needs no deleting
  // destructor and no C++ runtime library for one.
  ~FixChecker() = default;
};

struct FixOptions {
  bool backup = false;  // --backup: FILE.bak keeps the file as it was
  int suggestions = 9;  // shown for each word, numbered 1 to 9
};

// Walks the files `names` (count of them) on the terminal of `in_fd` and
// `out_fd`, telling files that cannot be read or written on `err_fd`.
// Returns the exit status: 0 when no unknown word is left in the files
// walked, 1 when some are, 2 when a file could not be read or written or
// there is no terminal. A signal that ends the walk leaves the file at
// hand unchanged and ends the process by that signal, the terminal given
// back first.
int fix_files(const char* const* names, int count, const FixOptions& options,
              FixChecker& checker, int in_fd, int out_fd, int err_fd);

#endif  // SPELLCHECK_LIST_INTERACTIVE_H_
