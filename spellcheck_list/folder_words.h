// The words of a project's folders: a file .spellcheck-words (a list as
// --accept reads it) in a checked file's folder, or in any folder above it
// up to the top of its work tree of git, applies to the file. Outside a
// work tree the folders from the file's up to the current folder apply
// (only the file's own when it lies elsewhere). The home's list is the
// personal list, read as that. Each folder's list is read
// once: those of the folders above the files named are kept for the run,
// those met by a walk while it is inside them.
#ifndef SPELLCHECK_LIST_FOLDER_WORDS_H_
#define SPELLCHECK_LIST_FOLDER_WORDS_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

#include "spellcheck_list/accepted_words.h"

// The name of a folder's list of words.
inline constexpr char kFolderWordsName[] = ".spellcheck-words";

class FolderWords {
 public:
  // Lists that cannot be read, and their lines that are left out, are
  // told on `err`.
  explicit FolderWords(std::FILE* err);
  ~FolderWords();
  FolderWords(const FolderWords&) = delete;
  FolderWords& operator=(const FolderWords&) = delete;

  // The lists that apply to the file `path`, nearest first, or nullptr
  // when none does.
  const AcceptedChain* for_file(const char* path);

  // A walk of the folder `dir` (nullptr: the current one) begins: the
  // lists of the folders above it and its own apply.
  void start(const char* dir);
  // A folder of the walk entered, open as `dir_fd` (`name` nullptr for the
  // folder of start()), shown as `path`; and the one entered last left.
  void enter(int dir_fd, const char* name, const char* path);
  void leave();
  // The lists that apply in the folder of the walk entered last.
  const AcceptedChain* current() const {
    return depth_ == 0 ? nullptr : stack_[depth_ - 1].chain;
  }

  // Whether a list could not be read (or held).
  bool trouble() const { return trouble_; }

 private:
  struct Known;
  struct Level {
    AcceptedChain* owned;  // the folder's own link, or nullptr
    const AcceptedChain* chain;
  };
  // The chain of the folder `dir`, from the cache or read.
  const AcceptedChain* chain_of_folder(const char* dir);
  // A link for the list of the folder open as `dir_fd`, above `above`, or
  // nullptr when it has none.
  AcceptedChain* read_link(int dir_fd, const char* shown,
                           const AcceptedChain* above);
  static void free_link(AcceptedChain* link);
  bool remember(dev_t device, ino_t inode, const AcceptedChain* chain,
                AcceptedChain* owned);
  const char* current_folder();
  // Whether the folder open as `dir_fd` is the home, whose list is the
  // personal list (accepted_lists.h).
  bool is_home(int dir_fd) const;

  std::FILE* err_;
  bool trouble_ = false;
  // The folders whose chains are known, with the links read for them.
  Known* known_ = nullptr;
  std::size_t known_count_ = 0;
  std::size_t known_capacity_ = 0;
  Level* stack_ = nullptr;
  std::size_t depth_ = 0;
  std::size_t capacity_ = 0;
  std::size_t unheld_depth_ =
      0;  // levels entered when the stack could not grow
  const AcceptedChain* start_chain_ = nullptr;
  char* cwd_ = nullptr;  // the current folder's real path, once asked
  bool cwd_asked_ = false;
  bool home_known_ = false;
  dev_t home_device_ = 0;
  ino_t home_inode_ = 0;
};

#endif  // SPELLCHECK_LIST_FOLDER_WORDS_H_
