#include "spellcheck_list/personal_list.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/byte_buffer.h"
#include "base/byte_reader.h"
#include "base/fd_writer.h"
#include "spellcheck_list/file_name.h"

namespace {

// Reads the whole of `fd` into *bytes. Returns 0 or the errno.
int read_all(int fd, ByteBuffer* bytes) {
  unsigned char block[16 * 1024];
  for (;;) {
    const long n = read_retrying(fd, block, sizeof block);
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (!bytes->append(block, static_cast<std::size_t>(n))) return ENOMEM;
  }
}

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

// Writes `old_bytes` and then the words to add through a temporary file
// beside `path`, renamed over it. Returns 0 or the errno.
int write_list(const char* path, std::string_view old_bytes, mode_t mode,
               const AcceptedWords& words, std::size_t first,
               const AcceptedWords& held) {
  char* temp = name_with_suffix(path, ".XXXXXX");
  if (temp == nullptr) return ENOMEM;
  const int fd = mkstemp(temp);
  if (fd < 0) {
    const int error = errno;
    std::free(temp);
    return error;
  }
  int error = 0;
  {
    FdWriter out(fd);
    out.put(old_bytes);
    if (!old_bytes.empty() && old_bytes.back() != '\n') out.put('\n');
    std::size_t i = 0;
    words.for_each([&](std::string_view word) {
      if (i++ >= first && !held.has_spelling(word)) {
        out.put(word);
        out.put('\n');
      }
    });
    if (!out.flush()) error = out.error();
  }
  if (error == 0 && fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp, path) != 0) error = errno;
  if (error != 0) unlink(temp);
  std::free(temp);
  return error;
}

}  // namespace

int save_personal_list(const char* path, const AcceptedWords& words,
                       std::size_t first) {
  if (words.size() <= first) return 0;
  char* owned;
  const char* target = target_of(path, &owned);
  if (target == nullptr) return errno;
  // The list as it stands now, and its mode, which the new one keeps.
  ByteBuffer old_bytes;
  mode_t mode = 0644;
  int error = 0;
  const int fd = open(target, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
      error = errno;
    } else if (!S_ISREG(st.st_mode)) {
      // Never renamed over a device or a directory.
      error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
      mode = st.st_mode & 07777;
      error = read_all(fd, &old_bytes);
    }
    close(fd);
  } else if (errno == ENOENT) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  } else {
    error = errno;
  }
  if (error == 0) {
    AcceptedWords held;
    HeldBytes source{old_bytes.view()};
    error = held.load(read_held, &source, skip_line, nullptr);
    if (error == 0) {
      error = write_list(target, old_bytes.view(), mode, words, first, held);
    }
  }
  std::free(owned);
  return error;
}
