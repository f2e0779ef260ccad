/*
 * Finds which folder word lists apply to a file, as a chain of links in which a folder's own list
 * points to those above it. For single paths, for_file() goes down from a top folder and caches
 * each folder's chain in known_. For a directory walk, start() takes the chain of the walked
 * directory from that same cache, and enter() and leave() then keep a stack of the folders below.
 * Links made by enter() belong to the stack and end with leave(); cached links last as long as the
 * object.
 */
#include "spellcheck_list/folder_words.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/heap_object.h"
#include "spellcheck_list/accepted_lists.h"
#include "spellcheck_list/list_report.h"
#include "spellcheck_list/work_tree.h"

// A folder is known by device and inode, so different paths to it find the same entry. chain is
// what applies there: its own link, or the chain from above when it has none, so folders without a
// list are cached too.
struct FolderWords::Known {
  dev_t device;
  ino_t inode;
  const AcceptedChain* chain;
  AcceptedChain* owned;  // the folder's own link, freed with the cache
};

namespace {

// `dir` "/" `name` from malloc ("" `name` for an empty `dir`), or nullptr.
char* joined(const char* dir, const char* name) {
  const std::size_t dir_size = std::strlen(dir);
  const std::size_t name_size = std::strlen(name);
  // Two bytes more, for the slash and the terminator.
  char* path = static_cast<char*>(std::malloc(dir_size + name_size + 2));
  if (path == nullptr) return nullptr;
  std::memcpy(path, dir, dir_size);
  std::size_t at = dir_size;
  if (at > 0 && path[at - 1] != '/') path[at++] = '/';
  std::memcpy(path + at, name, name_size + 1);
  return path;
}

// Whether `path` is `folder` or lies below it.
bool lies_in(const char* path, const char* folder) {
  const std::size_t size = std::strlen(folder);
  if (std::strncmp(path, folder, size) != 0) return false;
  // Equal first bytes are not enough: "/a/bc" begins with "/a/b" but is no part of it, as the next
  // byte is 'c'. A folder ending in "/", such as the root, has its boundary already.
  return path[size] == '\0' || path[size] == '/' ||
         (size > 0 && folder[size - 1] == '/');
}

}  // namespace

FolderWords::FolderWords(std::FILE* err) : err_(err) {
  // The home's .spellcheck-words is the personal list, read as such.
  const char* home = std::getenv("HOME");
  // stat follows symbolic links, so the home is recognised by its identity even when HOME names it
  // through one.
  struct stat st;
  if (home != nullptr && *home != '\0' && stat(home, &st) == 0) {
    home_known_ = true;
    home_device_ = st.st_dev;
    home_inode_ = st.st_ino;
  }
}

bool FolderWords::is_home(int dir_fd) const {
  struct stat st;
  return home_known_ && fstat(dir_fd, &st) == 0 && st.st_dev == home_device_ &&
         st.st_ino == home_inode_;
}

FolderWords::~FolderWords() {
  unheld_depth_ = 0;
  while (depth_ > 0) leave();
  // Only owned is freed, because chain may be a link that belongs to the entry of a folder above.
  for (std::size_t i = 0; i < known_count_; ++i) free_link(known_[i].owned);
  std::free(known_);
  std::free(stack_);
  std::free(cwd_);
}

void FolderWords::free_link(AcceptedChain* link) {
  if (link == nullptr) return;
  // The link owns its words but not the link above it, which is left alone. The cast is needed
  // because the chain holds the words as const.
  delete_on_heap(const_cast<AcceptedWords*>(link->words));
  delete_on_heap(link);
}

const char* FolderWords::current_folder() {
  if (!cwd_asked_) {
    // Set before the call, so a failure is kept as nullptr and not tried again.
    cwd_asked_ = true;
    cwd_ = realpath(".", nullptr);
  }
  return cwd_;
}

AcceptedChain* FolderWords::read_link(int dir_fd, const char* shown,
                                      const AcceptedChain* above) {
  // A nullptr from here means that the folder adds nothing, whether it is the home, has no words
  // or ran out of memory; callers then go on with the chain above.
  if (is_home(dir_fd)) return nullptr;
  auto* words = new_on_heap<AcceptedWords>();
  if (words == nullptr) {
    report(err_, shown, ENOMEM);
    trouble_ = true;
    return nullptr;
  }
  bool present;
  if (!load_folder_list(dir_fd, kFolderWordsName, shown, words, err_, &present)
           .ok()) {
    // A failed load is noted but does not end the work: words that did get loaded are still used
    // below.
    trouble_ = true;
  }
  if (!present || words->size() == 0) {
    delete_on_heap(words);
    return nullptr;
  }
  auto* link = new_on_heap<AcceptedChain>(words, above);
  if (link == nullptr) {
    report(err_, shown, ENOMEM);
    trouble_ = true;
    // No link exists to own the words, so they are freed here; the nullptr in link is then
    // returned.
    delete_on_heap(words);
  }
  return link;
}

bool FolderWords::remember(dev_t device, ino_t inode,
                           const AcceptedChain* chain, AcceptedChain* owned) {
  if (known_count_ == known_capacity_) {
    const std::size_t capacity = std::max<std::size_t>(2 * known_capacity_, 8);
    auto* known =
        static_cast<Known*>(std::realloc(known_, capacity * sizeof *known_));
    // The old table stays valid, and owned still belongs to the caller. Chains point to links on
    // the heap, not into this table, so moving it does not disturb them.
    if (known == nullptr) return false;
    known_ = known;
    known_capacity_ = capacity;
  }
  known_[known_count_++] = {device, inode, chain, owned};
  return true;
}

// The folders from the top down to `dir`, each looked up in the cache or
// read and remembered.
const AcceptedChain* FolderWords::chain_of_folder(const char* dir) {
  char* real = realpath(dir, nullptr);
  if (real == nullptr) return nullptr;  // the file's own open tells why
  bool no_memory;
  char* top = find_work_tree_top(real, &no_memory);
  const char* cwd = current_folder();
  const char* first = top;
  if (first == nullptr) {
    // Outside a work tree the lists start at the current folder if the file lies below it,
    // otherwise at the file's own folder alone.
    first = cwd != nullptr && lies_in(real, cwd) ? cwd : real;
  }
  const AcceptedChain* chain = nullptr;
  std::size_t end = std::strlen(first);
  const std::size_t real_size = std::strlen(real);
  for (;;) {
    // The path is cut in place at each folder and mended afterwards. From "/w" to "/w/a/b", end is
    // 2, 4 and 6, giving "/w", "/w/a" and "/w/a/b"; going downwards means that the chain above is
    // ready when a folder's own link is made.
    const char saved = real[end];
    real[end] = '\0';
    const char* folder = end == 0 ? "/" : real;
    struct stat st;
    if (stat(folder, &st) == 0) {
      const Known* found = nullptr;
      for (std::size_t i = 0; i < known_count_; ++i) {
        if (known_[i].device == st.st_dev && known_[i].inode == st.st_ino) {
          found = &known_[i];
          break;
        }
      }
      if (found != nullptr) {
        // The cached chain already includes the lists above, so it replaces the one built so far.
        chain = found->chain;
      } else {
        // Shown below the current folder as a relative path.
        const char* relative = folder;
        if (cwd != nullptr && lies_in(folder, cwd)) {
          // With "/w" as the current folder, "/w/a" is shown as "a", and "/w" itself as "", to
          // which joined() adds no slash.
          relative = folder + std::strlen(cwd);
          while (*relative == '/') ++relative;
        }
        char* shown = joined(relative, kFolderWordsName);
        const int fd = open(folder, O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        AcceptedChain* link =
            fd < 0 || shown == nullptr ? nullptr : read_link(fd, shown, chain);
        if (fd >= 0) close(fd);
        std::free(shown);
        if (link != nullptr) chain = link;
        if (!remember(st.st_dev, st.st_ino, chain, link)) {
          // Not cached: the link lives as long as the run all the same.
          if (link != nullptr) {
            chain = link->above;
            free_link(link);
          }
          report(err_, folder, ENOMEM);
          trouble_ = true;
        }
      }
    }
    real[end] = saved;
    if (end >= real_size) break;
    // On to the next name below.
    ++end;
    while (end < real_size && real[end] != '/') ++end;
  }
  std::free(top);
  std::free(real);
  return chain;
}

const AcceptedChain* FolderWords::for_file(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return chain_of_folder(".");
  // The only slash is the first byte, so cutting before it would leave an empty name instead of
  // the root.
  if (slash == path) return chain_of_folder("/");
  char* dir = static_cast<char*>(std::malloc(slash - path + 1));
  if (dir == nullptr) return nullptr;
  std::memcpy(dir, path, slash - path);
  dir[slash - path] = '\0';
  const AcceptedChain* chain = chain_of_folder(dir);
  std::free(dir);
  return chain;
}

void FolderWords::start(const char* dir) {
  // walk_directory can stop early without telling of the levels it drops, so whatever an earlier
  // walk left behind is cleared first.
  unheld_depth_ = 0;
  while (depth_ > 0) leave();
  start_chain_ = chain_of_folder(dir == nullptr ? "." : dir);
}

void FolderWords::enter(int dir_fd, const char* name, const char* path) {
  // Below a folder that found no room on the stack, folders are only counted, to keep enter() and
  // leave() paired. If that folder sets the count to 1 and a subfolder makes it 2, two calls of
  // leave() bring it to 0 and the next one pops a real level.
  if (unheld_depth_ > 0) {
    ++unheld_depth_;
    return;
  }
  if (depth_ == capacity_) {
    const std::size_t capacity = std::max<std::size_t>(2 * capacity_, 16);
    auto* stack =
        static_cast<Level*>(std::realloc(stack_, capacity * sizeof *stack_));
    if (stack == nullptr) {
      report(err_, path, ENOMEM);
      trouble_ = true;
      unheld_depth_ = 1;
      return;
    }
    stack_ = stack;
    capacity_ = capacity;
  }
  // The walked directory comes with a null name and takes start_chain_ as it is; its list was
  // handled by start(), and since the cache owns that chain, owned stays nullptr.
  Level level{nullptr, start_chain_};
  if (name != nullptr) {
    // A work tree inside the walk has lists of its own only.
    const AcceptedChain* above = is_work_tree_top(dir_fd) ? nullptr : current();
    char* shown = joined(path, kFolderWordsName);
    if (shown == nullptr) {
      report(err_, path, ENOMEM);
      trouble_ = true;
      // Without a name to show, this folder's list is not read, but the lists above still apply.
      level.chain = above;
    } else {
      level.owned = read_link(dir_fd, shown, above);
      level.chain = level.owned != nullptr ? level.owned : above;
      std::free(shown);
    }
  }
  stack_[depth_++] = level;
}

void FolderWords::leave() {
  if (unheld_depth_ > 0) {
    --unheld_depth_;
    return;
  }
  if (depth_ == 0) return;
  // Deeper folders have been left by now, so no link on the stack points to this one. A chain
  // taken inside the folder must not be used after this.
  free_link(stack_[--depth_].owned);
}
