// What the walk of -r leaves out below the folders named: the folders of
// version control (.git, .hg, .svn, .bzr, _darcs, CVS, .jj, .pijul);
// inside a work tree of git, what git ignores there (the .gitignore of
// each folder from the top down, the repository's info/exclude, the
// global excludes file; not with --no-ignore); files that tools generate
// or lock, by name (package-lock.json, yarn.lock, *.min.js, ...);
// spellcheck-list's own files of settings; and what --exclude,
// --exclude-dir and --include leave out, as grep does. Other names that
// begin with a dot are walked like any.
#ifndef SPELLCHECK_LIST_WALK_FILTER_H_
#define SPELLCHECK_LIST_WALK_FILTER_H_

#include <cstddef>
#include <string_view>

#include "spellcheck_list/ignore_rules.h"
#include "spellcheck_list/list_options.h"

class WalkFilter {
 public:
  // Tells of an ignore file that could not be read (its path, the errno);
  // the walk goes on without it.
  using TroubleFunction = void (*)(void* context, const char* path, int error);

  WalkFilter(const ListOptions& options, TroubleFunction trouble,
             void* context);
  ~WalkFilter();
  WalkFilter(const WalkFilter&) = delete;
  WalkFilter& operator=(const WalkFilter&) = delete;

  // Prepares the walk of the folder `dir` (nullptr: the current one): the
  // work tree it lies in, and the ignore files from the tree's top down to
  // the folder above `dir`.
  void start(const char* dir);
  // A folder entered, open as `dir_fd`, shown as `path`: `name` is its
  // name in the folder above, nullptr for the folder of start().
  void enter(int dir_fd, const char* name, const char* path);
  // The folder entered last is left.
  void leave();
  // Whether the entry `name` of the folder entered last, shown as `path`,
  // is read (a file) or walked (a folder).
  bool wanted(const char* name, const char* path, bool folder);

 private:
  struct Level;
  // Adds a level for a folder open as `dir_fd`, shown as `path`: the top
  // of a work tree with `top`, its .gitignore read with `read_own`.
  void push_level(int dir_fd, const char* path, bool top, bool read_own);
  bool ignored_by_git(std::string_view name, bool folder);
  bool kept_by_globs(const char* path, bool folder) const;
  // Appends "/" `name` to the path below the work tree's top; false when
  // memory is short.
  bool append_relative(std::string_view name);

  const ListOptions& options_;
  TroubleFunction trouble_;
  void* context_;
  Level* levels_ = nullptr;
  std::size_t level_count_ = 0;
  std::size_t level_capacity_ = 0;
  // Above 0, the folders entered since memory ran short for a level: git's
  // rules are not applied in them.
  std::size_t unheld_depth_ = 0;
  // The path of the folder entered last from the walk's first top: each
  // name behind a "/" ("" at the top), with room for one more name.
  char* relative_ = nullptr;
  std::size_t relative_size_ = 0;
  std::size_t relative_capacity_ = 0;
  IgnoreRules global_;
  bool global_read_ = false;
};

#endif  // SPELLCHECK_LIST_WALK_FILTER_H_
