#include "base/file_replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The signals that end a run and may be caught: a named temporary file is
// removed before they take their default effect.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::size_t kEndingSignalCount =
    sizeof kEndingSignals / sizeof kEndingSignals[0];

// The named temporary file that a signal handler removes: its name, and
// whether it exists. Static storage, set only while the signals are
// blocked, so that the handler reads a whole name.
constexpr std::size_t kTemporaryNameBytes = 4096;
char g_temporary_name[kTemporaryNameBytes];
volatile sig_atomic_t g_temporary_exists = 0;
struct sigaction g_previous_actions[kEndingSignalCount];
bool g_handlers_installed[kEndingSignalCount];

// Async-signal-safe: unlink, signal and raise only. The signal is blocked
// while the handler runs, so raise() takes effect when it returns, with
// the default action restored.
extern "C" void remove_temporary_and_end(int signal_number) {
  if (g_temporary_exists != 0) unlink(g_temporary_name);
  g_temporary_exists = 0;
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Blocks the ending signals while it lives, so that a name is given or
// taken away as one step.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Catches the ending signals that are not ignored. REQUIRES: blocked.
void install_cleanup_handlers() {
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    g_handlers_installed[i] = false;
    struct sigaction previous;
    if (sigaction(kEndingSignals[i], nullptr, &previous) != 0 ||
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = &remove_temporary_and_end;
    sigemptyset(&action.sa_mask);
    for (const int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    if (sigaction(kEndingSignals[i], &action, &g_previous_actions[i]) == 0) {
      g_handlers_installed[i] = true;
    }
  }
}

// REQUIRES: blocked.
void restore_handlers() {
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    if (g_handlers_installed[i]) {
      sigaction(kEndingSignals[i], &g_previous_actions[i], nullptr);
      g_handlers_installed[i] = false;
    }
  }
}

// The directory part of `path` ("." when it has none) in `buffer`; false
// when it does not fit.
bool directory_of(const char* path, char* buffer, std::size_t size) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    if (size < 2) return false;
    std::memcpy(buffer, ".", 2);
    return true;
  }
  std::size_t n = static_cast<std::size_t>(slash - path);
  if (n == 0) n = 1;  // "/dictdx": the root
  if (n + 1 > size) return false;
  std::memcpy(buffer, path, n);
  buffer[n] = '\0';
  return true;
}

// Writes `path` and a suffix of six characters that differ from call to
// call into `buffer` (kTemporaryNameBytes); false when it does not fit.
bool temporary_name(const char* path, char* buffer) {
  static unsigned counter = 0;
  const std::size_t length = std::strlen(path);
  if (length + 8 > kTemporaryNameBytes) return false;
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t bits = static_cast<std::uint64_t>(now.tv_nsec) ^
                       (static_cast<std::uint64_t>(getpid()) << 20) ^
                       (static_cast<std::uint64_t>(++counter) * 0x9E3779B9u);
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::memcpy(buffer, path, length);
  buffer[length] = '.';
  for (int i = 0; i < 6; ++i) {
    buffer[length + 1 + static_cast<std::size_t>(i)] = kLetters[bits % 62];
    bits /= 62;
  }
  buffer[length + 7] = '\0';
  return true;
}

// Whether a file opened with O_TMPFILE can be given a name: through
// /proc/self/fd, or with AT_EMPTY_PATH for a process that may use it.
bool can_name_unnamed_files() { return access("/proc/self/fd", X_OK) == 0; }

// Gives the unnamed file `fd` the name `name`; false with errno set.
bool link_unnamed(int fd, const char* name) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  return linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0;
}

// Gives the new file the mode of `old` and, where the process may, its
// owner; false when the owner could not be given.
bool take_over(int fd, const struct stat& old) {
  const mode_t mode = old.st_mode & 07777;
  fchmod(fd, mode);
  if (old.st_uid == geteuid() && old.st_gid == getegid()) return true;
  if (fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  // A change of owner clears the set-id bits: given again.
  fchmod(fd, mode);
  return true;
}

}  // namespace

Status open_file_replacement(const char* path, const struct stat* old,
                             FileReplacement* replacement) {
  replacement->path = path;
  replacement->replaces = old != nullptr;
  replacement->owner_kept = true;
  replacement->fd = -1;
  static char directory[kTemporaryNameBytes];
  if (can_name_unnamed_files() &&
      directory_of(path, directory, sizeof directory)) {
    int fd;
    do {
      fd = open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      if (old != nullptr) replacement->owner_kept = take_over(fd, *old);
      replacement->fd = fd;
      replacement->unnamed = true;
      return Status();
    }
  }
  // A named temporary file, removed by the ending signals while it exists.
  EndingSignalsBlocked blocked;
  if (!temporary_name(path, g_temporary_name)) {
    return Status::failed(ENAMETOOLONG);
  }
  const std::size_t length = std::strlen(g_temporary_name);
  std::memcpy(g_temporary_name + length - 6, "XXXXXX", 6);
  const int fd = mkostemp(g_temporary_name, O_CLOEXEC);
  if (fd < 0) return Status::from_errno();
  g_temporary_exists = 1;
  install_cleanup_handlers();
  if (old != nullptr) {
    replacement->owner_kept = take_over(fd, *old);
  } else {
    // mkstemp gives the owner alone access.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  replacement->fd = fd;
  replacement->unnamed = false;
  return Status();
}

Status finish_file_replacement(FileReplacement* replacement, int write_error) {
  int error = write_error;
  // A file system that cannot sync (EINVAL) keeps what was written.
  if (error == 0 && fsync(replacement->fd) != 0 && errno != EINVAL) {
    error = errno;
  }
  if (replacement->unnamed && error == 0) {
    EndingSignalsBlocked blocked;
    // Where there is no file of that name yet, the complete file takes
    // it at once; otherwise a temporary name, then over the old file.
    bool named = !replacement->replaces &&
                 link_unnamed(replacement->fd, replacement->path);
    if (!named) {
      int link_error = errno;
      for (int attempt = 0; attempt < 16 && !named; ++attempt) {
        if (!temporary_name(replacement->path, g_temporary_name)) break;
        if (link_unnamed(replacement->fd, g_temporary_name)) {
          if (rename(g_temporary_name, replacement->path) == 0) {
            named = true;
          } else {
            link_error = errno;
            unlink(g_temporary_name);
            break;
          }
        } else {
          link_error = errno;
          if (link_error != EEXIST) break;
        }
      }
      if (!named) error = link_error != 0 ? link_error : EIO;
    }
  }
  if (close(replacement->fd) != 0 && errno != EINTR && error == 0) {
    error = errno;
  }
  if (!replacement->unnamed) {
    EndingSignalsBlocked blocked;
    if (error == 0 && rename(g_temporary_name, replacement->path) != 0) {
      error = errno;
    }
    if (error != 0) unlink(g_temporary_name);
    g_temporary_exists = 0;
    restore_handlers();
  }
  replacement->fd = -1;
  return error == 0 ? Status() : Status::failed(error);
}
