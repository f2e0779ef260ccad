#include "file_walk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "byte_reader.h"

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

// `dir` "/" `name`, or `name` alone for the current directory; nullptr
// when memory is short.
char* join(const char* dir, const char* name) {
  const std::size_t dir_length = dir == nullptr ? 0 : std::strlen(dir);
  const bool slash = dir_length > 0 && dir[dir_length - 1] != '/';
  const std::size_t name_length = std::strlen(name);
  char* path =
      static_cast<char*>(std::malloc(dir_length + slash + name_length + 1));
  if (path == nullptr) return nullptr;
  if (dir_length > 0) std::memcpy(path, dir, dir_length);
  if (slash) path[dir_length] = '/';
  std::memcpy(path + dir_length + slash, name, name_length + 1);
  return path;
}

// Whether the first kBinaryProbeBytes of `fd` hold a zero byte; the file
// is read again from its start afterwards.
bool looks_binary(int fd) {
  char probe[kBinaryProbeBytes];
  const long n = read_retrying(fd, probe, sizeof probe, 0);
  return n > 0 && std::memchr(probe, 0, static_cast<std::size_t>(n)) != nullptr;
}

// Visits the regular file `path`, which is no symbolic link.
void visit_file(const char* path, const WalkVisitor& visitor) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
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

// Walks the directory shown and opened as `path` (nullptr: "."). The
// operand (`top`) may be a symbolic link, as grep -r follows the links
// that it is given; the directories below are not.
void walk(const char* path, const WalkVisitor& visitor, bool top) {
  int fd;
  do {
    fd = open(path == nullptr ? "." : path,
              O_RDONLY | O_CLOEXEC | O_DIRECTORY | (top ? 0 : O_NOFOLLOW));
  } while (fd < 0 && errno == EINTR);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    if (fd >= 0) close(fd);
    // Replaced by a symbolic link since it was looked at: not followed.
    if (error != ELOOP && error != ENOTDIR) {
      visitor.trouble(visitor.context, path == nullptr ? "." : path, error);
    }
    return;
  }
  EntryNames names;
  bool complete = true;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    if (!names.add(entry->d_name)) {
      complete = false;
      break;
    }
  }
  const int error = complete ? errno : ENOMEM;
  closedir(dir);
  if (error != 0)
    visitor.trouble(visitor.context, path == nullptr ? "." : path, error);
  names.sort();
  for (std::size_t i = 0; i < names.count(); ++i) {
    if (visitor.stop(visitor.context)) return;
    char* child = join(path, names[i]);
    if (child == nullptr) {
      visitor.trouble(visitor.context, names[i], ENOMEM);
      return;
    }
    struct stat st;
    if (lstat(child, &st) != 0) {
      visitor.trouble(visitor.context, child, errno);
    } else if (S_ISDIR(st.st_mode)) {
      walk(child, visitor, false);
    } else if (S_ISREG(st.st_mode)) {
      visit_file(child, visitor);
    }
    std::free(child);
  }
}

}  // namespace

void walk_directory(const char* dir, const WalkVisitor& visitor) {
  walk(dir, visitor, true);
}
