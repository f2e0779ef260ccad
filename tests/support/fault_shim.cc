// A library that the tests preload into a built program (LD_PRELOAD) to
// make the system fail where it rarely does, at a chosen byte:
//   FAULT_READ_PATH=NAME, FAULT_READ_AFTER=N: reads (read, pread) of the
//     file opened under the name NAME ("-" for standard input) fail with
//     EIO once N bytes of it have been read;
//   FAULT_NO_MAP=NAME: mmap of that file fails with ENOMEM;
//   FAULT_NO_TMPFILE=1: open with O_TMPFILE fails with EOPNOTSUPP, as on a
//     file system without it;
//   FAULT_CUT_PATH=NAME, FAULT_CUT_AFTER=N: the file NAME is truncated to
//     nothing once N bytes have been read from files other than NAME, or,
//     with FAULT_CUT_ON_WRITE=1, written to files other than the standard
//     descriptors.
// Everything else goes through to the C library.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kMaxFd = 4096;
bool g_watched[kMaxFd];   // opened under FAULT_READ_PATH
bool g_unmapped[kMaxFd];  // opened under FAULT_NO_MAP
bool g_cut_file[kMaxFd];  // opened under FAULT_CUT_PATH
long long g_read[kMaxFd];
long long g_counted = 0;  // toward FAULT_CUT_AFTER
bool g_cut_done = false;

const char* env(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

long long env_number(const char* name) {
  const char* value = env(name);
  return value == nullptr ? -1 : atoll(value);
}

bool same(const char* a, const char* b) {
  return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

template <typename T>
T next(const char* name) {
  return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

void note_open(int fd, const char* path) {
  if (fd < 0 || fd >= kMaxFd) return;
  g_watched[fd] = same(path, env("FAULT_READ_PATH"));
  g_unmapped[fd] = same(path, env("FAULT_NO_MAP"));
  g_cut_file[fd] = same(path, env("FAULT_CUT_PATH"));
  g_read[fd] = 0;
}

bool watched(int fd) {
  if (fd == 0 && same(env("FAULT_READ_PATH"), "-")) return true;
  return fd >= 0 && fd < kMaxFd && g_watched[fd];
}

// Counts `n` bytes moved on `fd` toward the cut, and cuts when they are
// enough.
void count_toward_cut(int fd, long long n, bool write) {
  const char* cut = env("FAULT_CUT_PATH");
  if (cut == nullptr || g_cut_done || n <= 0) return;
  if (fd >= 0 && fd < kMaxFd && g_cut_file[fd]) return;
  if (write != (env("FAULT_CUT_ON_WRITE") != nullptr)) return;
  if (write && fd <= 2) return;
  g_counted += n;
  if (g_counted >= env_number("FAULT_CUT_AFTER")) {
    g_cut_done = true;
    truncate(cut, 0);
  }
}

// How many of `size` bytes a read on `fd` may take before it fails; -1
// when it must fail now.
long long allowed(int fd, size_t size) {
  if (!watched(fd)) return static_cast<long long>(size);
  const long long after = env_number("FAULT_READ_AFTER");
  const long long done = fd < kMaxFd ? g_read[fd] : 0;
  if (after < 0) return static_cast<long long>(size);
  if (done >= after) return -1;
  const long long left = after - done;
  return left < static_cast<long long>(size) ? left
                                             : static_cast<long long>(size);
}

void note_read(int fd, ssize_t n) {
  if (n <= 0) return;
  if (fd >= 0 && fd < kMaxFd) g_read[fd] += n;
  count_toward_cut(fd, n, false);
}

int open_with(int dirfd, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE && env("FAULT_NO_TMPFILE") != nullptr) {
    errno = EOPNOTSUPP;
    return -1;
  }
  using OpenAt = int (*)(int, const char*, int, ...);
  static const OpenAt real = next<OpenAt>("openat");
  const int fd = real(dirfd, path, flags, mode);
  note_open(fd, path);
  return fd;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = static_cast<mode_t>(va_arg(args, int));
  va_end(args);
  return open_with(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = static_cast<mode_t>(va_arg(args, int));
  va_end(args);
  return open_with(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = static_cast<mode_t>(va_arg(args, int));
  va_end(args);
  return open_with(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = static_cast<mode_t>(va_arg(args, int));
  va_end(args);
  return open_with(dirfd, path, flags, mode);
}

// A descriptor made from another reads as the other does.
int dup(int fd) {
  using Dup = int (*)(int);
  static const Dup real = next<Dup>("dup");
  const int copy = real(fd);
  if (copy >= 0 && copy < kMaxFd && fd >= 0 && fd < kMaxFd) {
    g_watched[copy] = watched(fd);
    g_unmapped[copy] = g_unmapped[fd];
    g_cut_file[copy] = g_cut_file[fd];
    g_read[copy] = g_read[fd];
  }
  return copy;
}

ssize_t read(int fd, void* buffer, size_t size) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read real = next<Read>("read");
  const long long may = allowed(fd, size);
  if (may < 0) {
    errno = EIO;
    return -1;
  }
  const ssize_t n = real(fd, buffer, static_cast<size_t>(may));
  note_read(fd, n);
  return n;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  static const Pread real = next<Pread>("pread");
  const long long may = allowed(fd, size);
  if (may < 0) {
    errno = EIO;
    return -1;
  }
  const ssize_t n = real(fd, buffer, static_cast<size_t>(may), offset);
  note_read(fd, n);
  return n;
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  return pread(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = next<Write>("write");
  const ssize_t n = real(fd, buffer, size);
  if (n > 0) count_toward_cut(fd, n, true);
  return n;
}

void* mmap(void* address, size_t length, int protection, int flags, int fd,
           off_t offset) {
  using Mmap = void* (*)(void*, size_t, int, int, int, off_t);
  static const Mmap real = next<Mmap>("mmap");
  if (fd >= 0 && fd < kMaxFd && g_unmapped[fd]) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return real(address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd,
             off_t offset) {
  return mmap(address, length, protection, flags, fd, offset);
}

}  // extern "C"
