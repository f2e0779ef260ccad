#include "spellcheck_list/walk_filter.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/byte_buffer.h"
#include "base/heap_object.h"
#include "base/view_parts.h"
#include "spellcheck_list/work_tree.h"

namespace {

// The folders in which version control keeps its own records.
constexpr std::string_view kVersionControlFolders[] = {
    ".git", ".hg", ".svn", ".bzr", "_darcs", "CVS", ".jj", ".pijul",
};

// The files that package managers write and lock, whose "words" are
// hashes and names of versions.
constexpr std::string_view kLockFiles[] = {
    "package-lock.json", "npm-shrinkwrap.json",
    "yarn.lock",         "pnpm-lock.yaml",
    "Cargo.lock",        "poetry.lock",
    "Pipfile.lock",      "composer.lock",
    "Gemfile.lock",      "go.sum",
};

// The endings of generated files: minified scripts and style sheets and
// their source maps.
constexpr std::string_view kGeneratedEndings[] = {".min.js", ".min.css",
                                                  ".map"};

// spellcheck-list's own files of settings, which hold options and words,
// no text.
constexpr std::string_view kSettingFiles[] = {".spellcheckrc",
                                              ".spellcheck-words"};

template <std::size_t N>
bool is_one_of(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool is_generated(std::string_view name) {
  if (is_one_of(name, kLockFiles) || is_one_of(name, kSettingFiles)) {
    return true;
  }
  for (const std::string_view ending : kGeneratedEndings) {
    if (name.size() > ending.size() &&
        view_from(name, name.size() - ending.size()) == ending) {
      return true;
    }
  }
  return false;
}

// `path` "/" `name` ("" `name` for an empty path), from malloc; nullptr
// when memory is short.
char* path_of(const char* path, const char* name) {
  const std::size_t path_size = std::strlen(path);
  const std::size_t name_size = std::strlen(name);
  char* joined = static_cast<char*>(std::malloc(path_size + name_size + 2));
  if (joined == nullptr) return nullptr;
  std::memcpy(joined, path, path_size);
  std::size_t at = path_size;
  if (at > 0 && joined[at - 1] != '/') joined[at++] = '/';
  std::memcpy(joined + at, name, name_size + 1);
  return joined;
}

// The rules of `text`, in a new IgnoreRules, or nullptr when it holds
// none; *no_memory when they could not be held.
IgnoreRules* rules_of(std::string_view text, bool* no_memory) {
  *no_memory = false;
  if (text.empty()) return nullptr;
  auto* rules = new_on_heap<IgnoreRules>();
  if (rules == nullptr || !rules->add_text(text)) {
    delete_on_heap(rules);
    *no_memory = true;
    return nullptr;
  }
  if (rules->empty()) {
    delete_on_heap(rules);
    return nullptr;
  }
  return rules;
}

}  // namespace

struct WalkFilter::Level {
  IgnoreRules* own;      // the folder's .gitignore, or nullptr
  IgnoreRules* exclude;  // at a top: the repository's info/exclude
  bool top;              // the top of a work tree
  bool in_tree;          // in a work tree
  std::size_t end;       // the folder's path in relative_
};

WalkFilter::WalkFilter(const ListOptions& options, TroubleFunction trouble,
                       void* context)
    : options_(options), trouble_(trouble), context_(context) {}

WalkFilter::~WalkFilter() {
  unheld_depth_ = 0;
  while (level_count_ > 0) leave();
  std::free(levels_);
  std::free(relative_);
}

void WalkFilter::start(const char* dir) {
  unheld_depth_ = 0;
  while (level_count_ > 0) leave();
  relative_size_ = 0;
  if (options_.no_ignore) return;
  const char* operand = dir == nullptr ? "." : dir;
  bool no_memory;
  char* top = find_work_tree_top(operand, &no_memory);
  if (top == nullptr) {
    if (no_memory) trouble_(context_, operand, ENOMEM);
    return;
  }
  char* real = realpath(operand, nullptr);
  const std::size_t top_size = std::strlen(top);
  const bool operand_is_top = real != nullptr && std::strcmp(real, top) == 0;
  int fd = open(top, O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd >= 0) {
    push_level(fd, top, true, !operand_is_top);
    close(fd);
  }
  // The folders between the top and the operand, whose .gitignore files
  // apply below them.
  const bool below = real != nullptr && !operand_is_top &&
                     std::strncmp(real, top, top_size) == 0;
  if (below) {
    char* rest = real + top_size + (top_size > 1 ? 1 : 0);
    while (*rest != '\0') {
      char* slash = std::strchr(rest, '/');
      if (slash != nullptr) *slash = '\0';
      if (!append_relative(rest)) break;
      if (slash == nullptr) break;  // the operand: its enter() reads it
      fd = open(real, O_RDONLY | O_CLOEXEC | O_DIRECTORY);
      if (fd >= 0) {
        push_level(fd, real, false, true);
        close(fd);
      }
      *slash = '/';
      rest = slash + 1;
    }
  }
  std::free(real);
  std::free(top);
}

void WalkFilter::enter(int dir_fd, const char* name, const char* path) {
  if (unheld_depth_ > 0) {
    ++unheld_depth_;
    return;
  }
  bool top = false;
  if (name != nullptr) {
    top = !options_.no_ignore && is_work_tree_top(dir_fd);
    if (!append_relative(name)) {
      // Without its path the folder's entries cannot be judged: they and
      // those below them are read without git's rules (and told).
      trouble_(context_, path, ENOMEM);
      unheld_depth_ = 1;
      return;
    }
  }
  push_level(dir_fd, path, top, true);
}

void WalkFilter::leave() {
  if (unheld_depth_ > 0) {
    --unheld_depth_;
    return;
  }
  if (level_count_ == 0) return;
  Level& level = levels_[--level_count_];
  delete_on_heap(level.own);
  delete_on_heap(level.exclude);
  relative_size_ = level_count_ > 0 ? levels_[level_count_ - 1].end : 0;
}

void WalkFilter::push_level(int dir_fd, const char* path, bool top,
                            bool read_own) {
  if (level_count_ == level_capacity_) {
    const std::size_t capacity = std::max<std::size_t>(2 * level_capacity_, 16);
    auto* levels =
        static_cast<Level*>(std::realloc(levels_, capacity * sizeof *levels_));
    if (levels == nullptr) {
      // The folder and those below it are read without git's rules (and
      // told).
      trouble_(context_, path, ENOMEM);
      unheld_depth_ = 1;
      return;
    }
    levels_ = levels;
    level_capacity_ = capacity;
  }
  Level level{nullptr, nullptr, top, top, relative_size_};
  if (level_count_ > 0 && levels_[level_count_ - 1].in_tree) {
    level.in_tree = true;
  }
  ByteBuffer bytes;
  bool no_memory;
  if (read_own && level.in_tree) {
    const int error = read_setting_file(dir_fd, ".gitignore", false, &bytes);
    if (error == 0) {
      level.own = rules_of(bytes.view(), &no_memory);
      if (no_memory) trouble_(context_, path, ENOMEM);
    } else if (error != ENOENT && error != EISDIR && error != EINVAL) {
      char* shown = path_of(path, ".gitignore");
      trouble_(context_, shown == nullptr ? path : shown, error);
      std::free(shown);
    }
  }
  if (top) {
    const int error = read_info_exclude(dir_fd, &bytes);
    if (error == 0) {
      level.exclude = rules_of(bytes.view(), &no_memory);
      if (no_memory) trouble_(context_, path, ENOMEM);
    } else {
      char* shown = path_of(path, ".git/info/exclude");
      trouble_(context_, shown == nullptr ? path : shown, error);
      std::free(shown);
    }
    if (!global_read_) {
      global_read_ = true;
      char* global = global_excludes_path(&no_memory);
      const int global_error =
          global == nullptr ? ENOENT
                            : read_setting_file(AT_FDCWD, global, true, &bytes);
      if (global_error == 0) {
        if (!global_.add_text(bytes.view())) trouble_(context_, global, ENOMEM);
      } else if (global_error != ENOENT && global_error != ENOTDIR) {
        trouble_(context_, global, global_error);
      }
      std::free(global);
    }
  }
  levels_[level_count_++] = level;
}

bool WalkFilter::append_relative(std::string_view name) {
  const std::size_t needed = relative_size_ + 1 + name.size();
  if (needed > relative_capacity_) {
    const std::size_t capacity = std::max(2 * relative_capacity_, needed + 64);
    char* bytes = static_cast<char*>(std::realloc(relative_, capacity));
    if (bytes == nullptr) return false;
    relative_ = bytes;
    relative_capacity_ = capacity;
  }
  relative_[relative_size_] = '/';
  std::memcpy(relative_ + relative_size_ + 1, name.data(), name.size());
  relative_size_ = needed;
  return true;
}

bool WalkFilter::ignored_by_git(std::string_view name, bool folder) {
  if (level_count_ == 0 || !levels_[level_count_ - 1].in_tree ||
      unheld_depth_ > 0) {
    return false;
  }
  const std::size_t folder_size = relative_size_;
  // Memory short for the path: the entry is kept.
  if (!append_relative(name)) return false;
  const std::string_view path(relative_, relative_size_);
  relative_size_ = folder_size;
  // The deepest folder's rules first; at the top, info/exclude and then
  // the global excludes file.
  for (std::size_t i = level_count_; i-- > 0;) {
    const Level& level = levels_[i];
    const std::string_view below = view_from(path, level.end + 1);
    for (const IgnoreRules* rules : {level.own, level.exclude}) {
      if (rules == nullptr) continue;
      const IgnoreRules::Verdict verdict = rules->judge(below, folder);
      if (verdict != IgnoreRules::kNoMatch) {
        return verdict == IgnoreRules::kIgnored;
      }
    }
    if (level.top) {
      return global_.judge(below, folder) == IgnoreRules::kIgnored;
    }
  }
  return false;
}

// As grep: a folder is left out when an --exclude-dir matches it; of the
// --include and --exclude patterns that match a file, the last decides,
// and a file that none matches is read unless the first of them is an
// --include.
bool WalkFilter::kept_by_globs(const char* path, bool folder) const {
  bool seen = false;
  bool first_includes = false;
  int decided = -1;
  for (int i = 0; i < options_.glob_count; ++i) {
    const NameGlob& glob = options_.globs[i];
    if (folder) {
      if (glob.kind == NameGlob::kExcludeDir && name_matches(glob.glob, path)) {
        return false;
      }
      continue;
    }
    if (glob.kind != NameGlob::kInclude && glob.kind != NameGlob::kExclude) {
      continue;
    }
    if (!seen) first_includes = glob.kind == NameGlob::kInclude;
    seen = true;
    if (name_matches(glob.glob, path)) {
      decided = glob.kind == NameGlob::kInclude ? 1 : 0;
    }
  }
  if (decided >= 0) return decided == 1;
  return !first_includes;
}

bool WalkFilter::wanted(const char* name, const char* path, bool folder) {
  const std::string_view entry(name);
  if (folder ? is_one_of(entry, kVersionControlFolders)
             : entry == ".git" || is_generated(entry)) {
    return false;
  }
  if (!kept_by_globs(path, folder)) return false;
  return options_.no_ignore || !ignored_by_git(entry, folder);
}
