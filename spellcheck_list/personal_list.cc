#include "spellcheck_list/personal_list.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "base/byte_buffer.h"
#include "base/byte_reader.h"
#include "base/fd_writer.h"
#include "base/file_replacement.h"

namespace {

// A ByteReader::ReadFunction over the bytes of a string_view, for loading
// a list already read.
struct HeldBytes {
  std::string_view rest;
};

long read_held(void* context, unsigned char* buffer, std::size_t size) {
  auto* held = static_cast<HeldBytes*>(context);
  const std::size_t n = size < held->rest.size() ? size : held->rest.size();
  if (n > 0) std::memcpy(buffer, held->rest.data(), n);
  held->rest.remove_prefix(n);
  return static_cast<long>(n);
}

void skip_line(void*, std::uint64_t, std::string_view,
               AcceptedWords::LineProblem) {}

// The file that saving `path` replaces: the end of its chain of symbolic
// links when it is one, else `path` itself. Sets *owned to what the caller
// frees.
// Returns nullptr (errno set) for a link whose end cannot be found (a
// dangling one): saving never replaces the link itself.
const char* target_of(const char* path, char** owned) {
  *owned = nullptr;
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  *owned = realpath(path, nullptr);
  return *owned;
}

// Takes the lock of `fd`, waiting at most kPersonalListLockWaitMs.
bool lock_within_wait(int fd) {
  int waited_ms = 0;
  int step_ms = 1;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // A file system without locks (or, as NFS, without them on a file
      // open for reading): saved as before, unlocked.
      return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP ||
             errno == EBADF;
    }
    if (waited_ms >= kPersonalListLockWaitMs) return false;
    const struct timespec pause { 0, static_cast<long>(step_ms) * 1000000L };
    nanosleep(&pause, nullptr);
    waited_ms += step_ms;
    if (step_ms < 20) step_ms *= 2;
  }
}

// The list `path`, open for reading and locked, as it is once locked (not
// one that a save renamed over while this one waited); made empty when it
// is not there (*created is then set). Sets *st to its stat. Returns the
// descriptor, or -1 with *failure set to why.
int open_locked(const char* path, struct stat* st, bool* created,
                Status* failure) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    *created = false;
    int fd = open_retrying(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      const mode_t mask = umask(0);
      umask(mask);
      fd = open(path, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & ~mask);
      if (fd < 0 && errno == EEXIST) continue;
      *created = fd >= 0;
    }
    if (fd < 0) {
      *failure = Status::from_errno();
      return -1;
    }
    if (fstat(fd, st) != 0) {
      *failure = Status::from_errno();
      close(fd);
      return -1;
    }
    if (!S_ISREG(st->st_mode)) {
      // Never written over a device, a pipe or a directory.
      *failure = Status::failed(S_ISDIR(st->st_mode) ? EISDIR : EINVAL);
      close(fd);
      return -1;
    }
    if (!lock_within_wait(fd)) {
      *failure = Status::failed(kPersonalListLocked);
      close(fd);
      return -1;
    }
    // The name may have been given to a new list while this one waited.
    struct stat now;
    if (stat(path, &now) == 0 && now.st_dev == st->st_dev &&
        now.st_ino == st->st_ino) {
      fstat(fd, st);
      return fd;
    }
    close(fd);
  }
  *failure = Status::failed(EAGAIN);
  return -1;
}

// Writes `old_bytes`, ended by a line feed, and the words to add to `out`;
// only the words and the line feed when `old_bytes` is left out.
void write_words(FdWriter& out, std::string_view old_bytes, bool with_old,
                 const AcceptedWords& words, std::size_t first,
                 const AcceptedWords& held) {
  if (with_old) out.put(old_bytes);
  if (!old_bytes.empty() && old_bytes.back() != '\n') out.put('\n');
  std::size_t i = 0;
  words.for_each([&](std::string_view word) {
    if (i++ >= first && !held.has_spelling(word)) {
      out.put(word);
      out.put('\n');
    }
  });
  out.flush();
}

// Appends the words to the list itself, which is locked and holds
// `old_bytes`; cut back to them when the write fails.
Status append_in_place(const char* path, std::string_view old_bytes,
                       const AcceptedWords& words, std::size_t first,
                       const AcceptedWords& held) {
  const int fd = open_retrying(AT_FDCWD, path,
                               O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Status::from_errno();
  int error = 0;
  {
    FdWriter out(fd);
    write_words(out, old_bytes, false, words, first, held);
    error = out.error();
  }
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (error != 0 && ftruncate(fd, static_cast<off_t>(old_bytes.size())) == 0) {
    fsync(fd);
  }
  if (close(fd) != 0 && errno != EINTR && error == 0) error = errno;
  return error == 0 ? Status() : Status::failed(error);
}

}  // namespace

Status save_personal_list(const char* path, const AcceptedWords& words,
                          std::size_t first) {
  if (words.size() <= first) return Status();
  char* owned;
  const char* target = target_of(path, &owned);
  if (target == nullptr) return Status::from_errno();
  struct stat st;
  Status status;
  bool created;
  const int fd = open_locked(target, &st, &created, &status);
  if (fd < 0) {
    std::free(owned);
    return status;
  }
  // The list as it stands now, under the lock.
  ByteBuffer old_bytes;
  status = read_all(fd, &old_bytes);
  AcceptedWords held;
  if (status.ok()) {
    HeldBytes source{old_bytes.view()};
    status = held.load(read_held, &source, skip_line, nullptr);
  }
  std::size_t to_add = 0;
  if (status.ok()) {
    std::size_t i = 0;
    words.for_each([&](std::string_view word) {
      to_add += i++ >= first && !held.has_spelling(word);
    });
  }
  // A list that no one may write stays as it is, whoever saves it.
  if (status.ok() && to_add > 0 &&
      ((st.st_mode & 0222) == 0 || access(target, W_OK) != 0)) {
    status = (st.st_mode & 0222) == 0 ? Status::failed(EACCES)
                                      : Status::from_errno();
  }
  if (status.ok() && to_add > 0) {
    // A new file in its place, unless that would break a hard link or
    // change the owner.
    bool in_place = st.st_nlink > 1;
    FileReplacement replacement;
    if (!in_place && !open_file_replacement(target, &st, &replacement).ok()) {
      in_place = true;
    }
    if (!in_place && !replacement.owner_kept) {
      (void)finish_file_replacement(&replacement, ECANCELED);
      in_place = true;
    }
    if (in_place) {
      status = append_in_place(target, old_bytes.view(), words, first, held);
    } else {
      int write_error;
      {
        FdWriter out(replacement.fd);
        write_words(out, old_bytes.view(), true, words, first, held);
        write_error = out.error();
      }
      status = finish_file_replacement(&replacement, write_error);
    }
  }
  // A list made for this save that could not be saved is taken away
  // again, under the lock: a save that waits for it finds it gone.
  struct stat now;
  if (!status.ok() && created && stat(target, &now) == 0 &&
      now.st_ino == st.st_ino && now.st_dev == st.st_dev && now.st_size == 0) {
    unlink(target);
  }
  close(fd);  // and the lock with it
  std::free(owned);
  return status;
}
