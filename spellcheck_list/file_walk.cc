#include "spellcheck_list/file_walk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/byte_reader.h"

namespace {

// The names of a directory's entries, in one block, and their order.
class EntryNames {
 public:
  EntryNames() = default;
  ~EntryNames() {
    std::free(bytes_);
    std::free(starts_);
  }
  EntryNames(const EntryNames&) = delete;
  EntryNames& operator=(const EntryNames&) = delete;

  // Adds a name; false when memory is short.
  bool add(const char* name) {
    const std::size_t length = std::strlen(name) + 1;
    if (size_ + length > capacity_) {
      const std::size_t capacity =
          std::max(2 * capacity_, size_ + length + 256);
      char* bytes = static_cast<char*>(std::realloc(bytes_, capacity));
      if (bytes == nullptr) return false;
      bytes_ = bytes;
      capacity_ = capacity;
    }
    if (count_ == starts_capacity_) {
      const std::size_t capacity = std::max<std::size_t>(2 * count_, 16);
      auto* starts = static_cast<std::size_t*>(
          std::realloc(starts_, capacity * sizeof *starts_));
      if (starts == nullptr) return false;
      starts_ = starts;
      starts_capacity_ = capacity;
    }
    std::memcpy(bytes_ + size_, name, length);
    starts_[count_++] = size_;
    size_ += length;
    return true;
  }
  // Puts the names in the byte order of their bytes.
  void sort() {
    const char* bytes = bytes_;
    std::sort(starts_, starts_ + count_, [bytes](std::size_t a, std::size_t b) {
      return std::strcmp(bytes + a, bytes + b) < 0;
    });
  }
  std::size_t count() const { return count_; }
  const char* operator[](std::size_t i) const { return bytes_ + starts_[i]; }

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t* starts_ = nullptr;
  std::size_t count_ = 0;
  std::size_t starts_capacity_ = 0;
};

// A path that grows and shrinks by one name at a time, held on the heap:
// a walk may go deeper than any path the system takes whole.
class WalkPath {
 public:
  WalkPath() = default;
  ~WalkPath() { std::free(bytes_); }
  WalkPath(const WalkPath&) = delete;
  WalkPath& operator=(const WalkPath&) = delete;

  // Sets the path to `dir` ("" for nullptr); false when memory is short.
  bool start(const char* dir) {
    size_ = 0;
    return append(dir == nullptr ? "" : dir, false);
  }
  // Appends "/" `name` (no "/" after an empty path or one ending in "/");
  // false when memory is short, the path then unchanged.
  bool push(const char* name) {
    return append(name, size_ > 0 && bytes_[size_ - 1] != '/');
  }
  // Cuts the path back to the first `size` bytes.
  void cut(std::size_t size) {
    size_ = size;
    bytes_[size_] = '\0';
  }
  std::size_t size() const { return size_; }
  // The path, or "." when it is empty.
  const char* shown() const { return size_ == 0 ? "." : bytes_; }
  // The path, "" when it is empty.
  const char* c_str() const { return bytes_; }

 private:
  bool append(const char* name, bool slash) {
    const std::size_t length = std::strlen(name);
    const std::size_t needed = size_ + slash + length + 1;
    if (needed > capacity_) {
      const std::size_t capacity = std::max(2 * capacity_, needed + 256);
      char* bytes = static_cast<char*>(std::realloc(bytes_, capacity));
      if (bytes == nullptr) return false;
      bytes_ = bytes;
      capacity_ = capacity;
    }
    if (slash) bytes_[size_++] = '/';
    std::memcpy(bytes_ + size_, name, length + 1);
    size_ += length;
    return true;
  }

  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Whether the first kBinaryProbeBytes of `fd` hold a zero byte; the file
// is read again from its start afterwards.
bool looks_binary(int fd) {
  // Static, not on the stack: the walk runs in a small stack too.
  static char probe[kBinaryProbeBytes];
  const long n = read_retrying(fd, probe, sizeof probe, 0);
  return n > 0 && std::memchr(probe, 0, static_cast<std::size_t>(n)) != nullptr;
}

// Visits the regular file `name` of the directory open as `dir_fd`, shown
// as `path`; it is no symbolic link.
void visit_file(int dir_fd, const char* name, const char* path,
                const WalkVisitor& visitor) {
  const int fd = open_retrying(dir_fd, name,
                               O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // Replaced by a symbolic link since it was looked at: not followed.
    if (errno != ELOOP) visitor.trouble(visitor.context, path, errno);
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    visitor.trouble(visitor.context, path, errno);
  } else if (S_ISREG(st.st_mode) && !looks_binary(fd)) {
    visitor.file(visitor.context, path, fd);
  }
  close(fd);
}

// A directory on the way down: its entries, read whole when it was
// opened, the next one to visit, and what finds it again.
struct Level {
  EntryNames names;
  std::size_t next = 0;
  std::size_t path_size = 0;  // its path's length in the WalkPath
  int fd = -1;                // open on it, or -1 once given up
  dev_t device = 0;           // its identity, to check a reopening
  ino_t inode = 0;
};

// The directories open at once at most. A deeper level closes the
// descriptor of the one this many above it, which is opened again through
// ".." when the walk comes back to it, and checked to be the same
// directory: the walk's descriptors stay few however deep the tree.
constexpr std::size_t kOpenLevels = 16;

// Opens `name` below `parent_fd`, shown as `shown` and `path_size` bytes
// long in the walk's path, and reads its entries into a new Level;
// nullptr, the trouble told unless it is a link or no directory, when that
// fails.
Level* open_level(int parent_fd, const char* name, bool follow,
                  const char* shown, std::size_t path_size,
                  const WalkVisitor& visitor) {
  const int fd = open_retrying(
      parent_fd, name,
      O_RDONLY | O_CLOEXEC | O_DIRECTORY | (follow ? 0 : O_NOFOLLOW));
  // The entries are read through a second descriptor, given up with the
  // DIR; the first stays for opening the entries.
  const int read_fd = fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = read_fd < 0 ? nullptr : fdopendir(read_fd);
  struct stat st;
  Level* level = nullptr;
  if (dir != nullptr && fstat(fd, &st) == 0) {
    void* block = std::malloc(sizeof(Level));
    if (block == nullptr) {
      errno = ENOMEM;
    } else {
      level = new (block) Level;
    }
  }
  if (level == nullptr) {
    const int error = errno;
    if (dir != nullptr) {
      closedir(dir);
    } else if (read_fd >= 0) {
      close(read_fd);
    }
    if (fd >= 0) close(fd);
    // Replaced by a symbolic link since it was looked at: not followed.
    if (error != ELOOP && error != ENOTDIR) {
      visitor.trouble(visitor.context, shown, error);
    }
    return nullptr;
  }
  level->fd = fd;
  level->device = st.st_dev;
  level->inode = st.st_ino;
  level->path_size = path_size;
  bool complete = true;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' &&
        (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      continue;
    }
    if (!level->names.add(entry->d_name)) {
      complete = false;
      break;
    }
  }
  const int error = complete ? errno : ENOMEM;
  closedir(dir);
  if (error != 0) visitor.trouble(visitor.context, shown, error);
  level->names.sort();
  return level;
}

// Opens `level` again through ".." of the directory below it, open as
// `below_fd` (-1: none); false, the trouble told, when that is no longer
// the directory that was walked.
bool reopen_level(Level* level, int below_fd, const WalkPath& path,
                  const WalkVisitor& visitor) {
  if (below_fd < 0) {  // the level below was left too
    visitor.trouble(visitor.context, path.shown(), ENOENT);
    return false;
  }
  const int fd =
      open_retrying(below_fd, "..", O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  int error = fd < 0 ? errno : 0;
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) != 0) {
    error = errno;
  } else if (fd >= 0 &&
             (st.st_dev != level->device || st.st_ino != level->inode)) {
    error = ENOENT;  // moved away since it was walked into
  }
  if (error != 0) {
    if (fd >= 0) close(fd);
    visitor.trouble(visitor.context, path.shown(), error);
    return false;
  }
  level->fd = fd;
  return true;
}

// The directories from the operand down to the one being walked, held on
// the heap: the walk's stack use does not grow with the tree's depth.
class LevelStack {
 public:
  LevelStack() = default;
  ~LevelStack() {
    while (count_ > 0) pop();
    std::free(levels_);
  }
  LevelStack(const LevelStack&) = delete;
  LevelStack& operator=(const LevelStack&) = delete;

  // Takes `level` on top; false (and `level` closed) when memory is short.
  bool push(Level* level) {
    if (count_ == capacity_) {
      const std::size_t capacity = std::max<std::size_t>(2 * capacity_, 16);
      auto* levels = static_cast<Level**>(
          std::realloc(levels_, capacity * sizeof *levels_));
      if (levels == nullptr) {
        close_level(level);
        return false;
      }
      levels_ = levels;
      capacity_ = capacity;
    }
    levels_[count_++] = level;
    if (count_ > kOpenLevels) {
      Level* far = levels_[count_ - 1 - kOpenLevels];
      if (far->fd >= 0) {
        close(far->fd);
        far->fd = -1;
      }
    }
    return true;
  }
  // Closes and removes the top level, telling the visitor.
  void pop(const WalkVisitor& visitor) {
    if (visitor.leave != nullptr) visitor.leave(visitor.context);
    pop();
  }
  // Closes and removes the top level.
  void pop() { close_level(levels_[--count_]); }
  std::size_t size() const { return count_; }
  Level* top() const { return levels_[count_ - 1]; }

 private:
  static void close_level(Level* level) {
    if (level->fd >= 0) close(level->fd);
    level->~Level();
    std::free(level);
  }

  Level** levels_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace

// The walk goes down with a stack of levels on the heap, not with a call for
// each directory. The operand may be a symbolic link, as grep -r follows the
// links that it is given; the directories below are not.
void walk_directory(const char* dir, const WalkVisitor& visitor) {
  WalkPath path;
  if (!path.start(dir)) {
    visitor.trouble(visitor.context, dir == nullptr ? "." : dir, ENOMEM);
    return;
  }
  const char* shown = dir == nullptr ? "." : dir;
  LevelStack levels;
  Level* operand =
      open_level(AT_FDCWD, shown, true, shown, path.size(), visitor);
  if (operand == nullptr) return;
  if (!levels.push(operand)) {
    visitor.trouble(visitor.context, shown, ENOMEM);
    return;
  }
  if (visitor.enter != nullptr) {
    visitor.enter(visitor.context, operand->fd, nullptr, path.c_str());
  }
  while (levels.size() > 0) {
    if (visitor.stop(visitor.context)) return;
    Level* level = levels.top();
    path.cut(level->path_size);
    if (level->next == level->names.count()) {
      // Back up to the level above, opened again if its descriptor was
      // given up; one that cannot be is told and left, and so on up.
      int below_fd = level->fd;
      level->fd = -1;
      levels.pop(visitor);
      while (levels.size() > 0 && levels.top()->fd < 0) {
        Level* above = levels.top();
        path.cut(above->path_size);
        const bool reopened = reopen_level(above, below_fd, path, visitor);
        if (below_fd >= 0) close(below_fd);
        below_fd = -1;
        if (reopened) break;
        levels.pop(visitor);
      }
      if (below_fd >= 0) close(below_fd);
      continue;
    }
    const char* name = level->names[level->next++];
    if (!path.push(name)) {
      visitor.trouble(visitor.context, name, ENOMEM);
      level->next = level->names.count();
      continue;
    }
    struct stat st;
    if (fstatat(level->fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      visitor.trouble(visitor.context, path.c_str(), errno);
    } else if (S_ISDIR(st.st_mode)) {
      if (visitor.wanted != nullptr &&
          !visitor.wanted(visitor.context, name, path.c_str(), true)) {
        continue;
      }
      Level* below = open_level(level->fd, name, false, path.c_str(),
                                path.size(), visitor);
      if (below == nullptr) continue;
      if (!levels.push(below)) {
        visitor.trouble(visitor.context, path.c_str(), ENOMEM);
      } else if (visitor.enter != nullptr) {
        visitor.enter(visitor.context, below->fd, name, path.c_str());
      }
    } else if (S_ISREG(st.st_mode)) {
      if (visitor.wanted != nullptr &&
          !visitor.wanted(visitor.context, name, path.c_str(), false)) {
        continue;
      }
      visit_file(level->fd, name, path.c_str(), visitor);
    }
  }
}
