#include "checker/index_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/byte_reader.h"
#include "base/fd_writer.h"
#include "base/file_replacement.h"

Status open_index_target(const char* path, IndexTarget* target,
                         IndexRefusal* refusal) {
  target->path = path;
  *refusal = IndexRefusal::kErrno;
  struct stat st;
  if (lstat(path, &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      *refusal = IndexRefusal::kSymbolicLink;
      return Status::failed(ELOOP);
    }
    if (S_ISDIR(st.st_mode)) return Status::failed(EISDIR);
    if (!S_ISREG(st.st_mode)) {
      *refusal = IndexRefusal::kNotRegularFile;
      return Status::failed(EINVAL);
    }
    // The file that is replaced must be one that could be written.
    const int fd = open_retrying(
        AT_FDCWD, path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Status::from_errno();
    close(fd);
    target->existed = true;
  } else if (errno != ENOENT) {
    return Status::from_errno();
  }
  // A file that replaces another gets its mode and, where the process may
  // give it, its owner; a new one what a file that is simply created gets.
  if (open_file_replacement(path, target->existed ? &st : nullptr,
                            &target->replacement)
          .ok()) {
    target->fd = target->replacement.fd;
    target->kind = TargetKind::kReplacement;
    return Status();
  }
  const int fd = open_retrying(
      AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
      0666);
  if (fd < 0) {
    if (errno == ELOOP) *refusal = IndexRefusal::kSymbolicLink;
    return Status::from_errno();
  }
  target->fd = fd;
  target->kind = TargetKind::kInPlace;
  return Status();
}

Status close_index_target(IndexTarget* target, FdWriter* writer, bool keep) {
  writer->flush();
  if (!keep) writer->fail(ECANCELED);
  if (target->kind == TargetKind::kReplacement) {
    const Status named =
        finish_file_replacement(&target->replacement, writer->error());
    if (!named.ok()) writer->fail(named.code());
    target->fd = -1;
    return writer->error() == 0 ? Status() : Status::failed(writer->error());
  }
  // A file system that cannot sync (EINVAL) keeps what was written.
  if (writer->error() == 0 && fsync(target->fd) != 0 && errno != EINVAL) {
    writer->fail(errno);
  }
  if (writer->error() != 0) {
    // Written in place: an empty index is built anew by the next run, a
    // cut one might not be noticed.
    if (ftruncate(target->fd, 0) != 0) writer->fail(errno);
  }
  if (close(target->fd) != 0 && errno != EINTR) writer->fail(errno);
  target->fd = -1;
  return writer->error() == 0 ? Status() : Status::failed(writer->error());
}

void write_index_line(std::string_view word, std::uint64_t offset,
                      FdWriter* out) {
  // The hexadecimal digits, lowest first, then written in reverse.
  char digits[16];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[offset & 0xF];
    offset >>= 4;
  } while (offset != 0);
  char line_end[18];
  std::size_t len = 0;
  line_end[len++] = ' ';
  while (n > 0) line_end[len++] = digits[--n];
  line_end[len++] = '\n';
  out->put(word);
  out->put(std::string_view(line_end, len));
}
