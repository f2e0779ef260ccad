/*
 * Checks texts for unknown words during an interactive walk and keeps the words the user accepts,
 * for the run, in the personal list or in the project's words. find_words passes its text to
 * find_listed_words, which calls take_place back for each unknown word; the view, output and line
 * position they share are set afresh for each text. accept_word adds to run_words_, which heads
 * the chain of the next find_words, so an accepted word is known in later texts. Failures that
 * count as trouble set trouble_, which nothing here clears.
 */
#include "spellcheck_list/list_fix_checker.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "spellcheck_list/list_files.h"
#include "spellcheck_list/personal_list.h"
#include "spellcheck_list/terminal.h"
#include "spellcheck_list/work_tree.h"

// Returns the path of the words file at the top of the work tree holding the file, or in the
// current folder when no tree is found. The caller frees it; null means failure, with errno set.
// The file must exist, since realpath resolves it first.
char* project_words_path(const char* name) {
  char* path = realpath(name, nullptr);
  if (path == nullptr) return nullptr;
  char* slash = std::strrchr(path, '/');
  // For a file directly under the root the slash itself is kept: "/a" becomes "/", not an empty
  // path.
  if (slash == path) {
    slash[1] = '\0';
  } else if (slash != nullptr) {
    *slash = '\0';
  }
  bool no_memory = false;
  char* top = find_work_tree_top(path, &no_memory);
  std::free(path);
  if (no_memory) {
    errno = ENOMEM;
    return nullptr;
  }
  const char* folder = top != nullptr ? top : ".";
  // The 1 is for the slash between; sizeof already counts the closing null.
  const std::size_t size = std::strlen(folder) + 1 + sizeof kFolderWordsName;
  char* words = static_cast<char*>(std::malloc(size));
  if (words != nullptr) {
    const bool root = std::strcmp(folder, "/") == 0;
    std::snprintf(words, size, "%s%s%s", folder, root ? "" : "/",
                  kFolderWordsName);
  } else {
    errno = ENOMEM;
  }
  std::free(top);
  return words;
}

ListFixChecker::ListFixChecker(const Run& run)
    : run_(run),
      sets_{run.accepted, run.personal, &run_words_},
      suggestions_(*run.dict, run.dict_path, sets_, 3) {}

// Turns a line and column, both counted from 1, into a byte offset. Places come in text order, so
// line_ and line_start_ only move forward and the text is scanned for line ends once. In "ab\n
// teh" the place 2:2 gives line_start_ 3 and offset 4.
void ListFixChecker::take_place(void* context, WordPlace place,
                                std::size_t size) {
  auto* self = static_cast<ListFixChecker*>(context);
  const std::string_view text = self->text_;
  while (self->line_ < place.line) {
    const void* feed = std::memchr(text.data() + self->line_start_, '\n',
                                   text.size() - self->line_start_);
    if (feed == nullptr) break;
    self->line_start_ =
        static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) +
        1;
    ++self->line_;
  }
  const std::size_t offset =
      self->line_start_ + static_cast<std::size_t>(place.column - 1);
  // The offset is tested first so that the subtraction cannot wrap below zero.
  if (offset > text.size() || size > text.size() - offset) return;
  self->out_->add({offset, size});
}

bool ListFixChecker::find_words(std::string_view name, std::string_view text,
                                UnknownWords* out, const char** error) {
  char path[PATH_MAX];
  if (name.size() >= sizeof path) {
    *error = std::strerror(ENAMETOOLONG);
    trouble_ = true;
    return false;
  }
  std::memcpy(path, name.data(), name.size());
  path[name.size()] = '\0';
  // The lists of the file's folders were read before the screen was
  // taken: they are known by now, and nothing is told here.
  const AcceptedChain* folder_words =
      run_.folders != nullptr ? run_.folders->for_file(path) : nullptr;
  // The words accepted during the walk, then the personal list, then the
  // lists of the file's folders.
  const AcceptedChain personal{run_.personal, folder_words};
  // Both links live on the stack and point to each other and to run_words_, so the chain is good
  // only during this call.
  const AcceptedChain chain{&run_words_, &personal};
  out->clear();
  text_ = text;
  out_ = out;
  line_ = 1;
  line_start_ = 0;
  bool field_cut = false;
  if (!find_listed_words(*run_.options, *run_.lookup, run_.accepted,
                         run_.code_words, &chain, name, text, take_place, this,
                         run_.err, &field_cut)) {
    *error = "the dictionary could not be read through, or memory ran short";
    trouble_ = true;
    return false;
  }
  // A list that lacks words, or a run judged in parts, counts as failure rather than passing for a
  // full result.
  if (out->memory_short() || field_cut) {
    *error = "memory exhausted";
    trouble_ = true;
    return false;
  }
  return true;
}

int ListFixChecker::suggest(std::string_view word, int max,
                            SuggestionList* out) {
  return suggestions_.suggest(word, max, out);
}

bool ListFixChecker::save_to(const char* path, std::string_view word,
                             const char* what) {
  AcceptedWords one;
  // This value stands when the word cannot be added to the one-word list, so that case is told as
  // lack of memory.
  int error = ENOMEM;
  if (one.add(word) == AcceptedWords::kAdded) {
    // The list is replaced with the signals that end the walk held back,
    // so that they still give the terminal back.
    const HeldEndSignals held;
    error = save_personal_list(path, one, 0).code();
  }
  if (error == 0) return true;
  if (error == kPersonalListLocked) {
    std::snprintf(error_, sizeof error_,
                  "%s: %s not saved: locked by another program for %d s", path,
                  what, kPersonalListLockWaitMs / 1000);
  } else {
    std::snprintf(error_, sizeof error_, "%s: %s not saved: %s", path, what,
                  std::strerror(error));
  }
  trouble_ = true;
  return false;
}

// Only the call that turns trouble_ from false to true fills told_. A refused word that is not
// ASCII letters and digits leaves trouble_ alone, so it is not told again.
bool ListFixChecker::accept(std::string_view name, std::string_view word,
                            Keep keep, const char** error) {
  const bool before = trouble_;
  const bool accepted = accept_word(name, word, keep, error);
  // The first word that could not be kept is told again after the walk,
  // when the screen that showed it is gone.
  if (!before && trouble_ && told_[0] == '\0') {
    std::snprintf(told_, sizeof told_, "%.*s: %s",
                  static_cast<int>(word.size()), word.data(), *error);
  }
  return accepted;
}

// The word is accepted for the run before any saving, so it stays known even when the save fails
// and false is returned. An error that points to error_ holds until the next failure overwrites
// that buffer.
bool ListFixChecker::accept_word(std::string_view name, std::string_view word,
                                 Keep keep, const char** error) {
  switch (run_words_.add(word)) {
    case AcceptedWords::kAdded:
      suggestions_.add_accepted(word);
      break;
    // A word already accepted for the run still goes on to the saving below, so it can be kept for
    // good later.
    case AcceptedWords::kPresent:
      break;
    case AcceptedWords::kNotAWord:
      *error = "Only a word of ASCII letters and digits can be accepted.";
      return false;
    case AcceptedWords::kNoMemory:
      *error = "Memory exhausted: the word is not accepted.";
      trouble_ = true;
      return false;
  }
  if (keep == kPersonal) {
    if (run_.personal_path == nullptr) {
      *error =
          "The personal list is not saved: no home directory (HOME) and no "
          "-p FILE.";
      trouble_ = true;
      return false;
    }
    if (!save_to(run_.personal_path, word, "personal list")) {
      *error = error_;
      return false;
    }
  } else if (keep == kProject) {
    char file[PATH_MAX];
    char* path = nullptr;
    if (name.size() < sizeof file) {
      std::memcpy(file, name.data(), name.size());
      file[name.size()] = '\0';
      path = project_words_path(file);
    }
    if (path == nullptr) {
      std::snprintf(error_, sizeof error_,
                    "The project's words are not saved: %s",
                    std::strerror(errno));
      *error = error_;
      trouble_ = true;
      return false;
    }
    const bool saved = save_to(path, word, "project's words");
    std::free(path);
    if (!saved) {
      *error = error_;
      return false;
    }
  }
  return true;
}
