/*
 * Makes temporary directories, moves whole byte strings through descriptors and builds word lists
 * for tests. Reading and writing rest on two loops, read_rest() and write_fully(), which take care
 * of short transfers and EINTR. Failures go two ways: reads by path give back an empty string,
 * while writes, memory files and read_all() throw through fail(). Descriptors share one offset
 * between writer and reader, so the memory helpers rewind or restore it.
 */
#include "tests/support/test_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {

// Reads errno, so it has to be called straight after the call that failed.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void write_fully(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 counts as a failure too, otherwise the loop could spin without progress.
    if (n <= 0) fail("cannot write " + what);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The bytes of `fd` from where it stands to its end; *ok is false when a
// read failed (a directory, for one), and the bytes up to there are returned.
std::string read_rest(int fd, bool* ok) {
  std::string bytes;
  char buf[64 * 1024];
  *ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *ok = n == 0;
      return bytes;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
}

// Contents of the file `path`, "" when it cannot be opened or read; sets
// *exists to whether it could be opened.
std::string read_path(const std::string& path, bool* exists) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  *exists = fd >= 0;
  if (fd < 0) return "";
  bool ok = false;
  std::string bytes = read_rest(fd, &ok);
  close(fd);
  // Bytes read before an error are dropped, so a part is not taken for the whole. *exists stays
  // true then, as for a directory, which opens but cannot be read.
  return ok ? bytes : "";
}

}  // namespace

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "spelltools-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
  if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give back write permission that a test may have taken away, so that
  // the whole tree can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    // The iterator enters a directory only when it is next incremented, so the chmod comes in time
    // to open it. Symbolic links are passed over because chmod follows them and would change a
    // directory outside the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      chmod(it->path().c_str(), 0700);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const {
  return path_ + "/" + name;
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  write_file(file(name), bytes);
}

std::string TempDir::add(const std::string& name,
                         const std::string& bytes) const {
  write(name, bytes);
  return file(name);
}

std::string TempDir::read(const std::string& name, bool* exists) const {
  bool opened = false;
  std::string bytes = read_path(file(name), &opened);
  if (exists != nullptr) *exists = opened;
  return bytes;
}

bool TempDir::exists(const std::string& name) const {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(file(name).c_str(), &st) == 0;
}

std::string read_file(const std::string& path) {
  bool opened = false;
  return read_path(path, &opened);
}

void write_file(const std::string& path, std::string_view bytes) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create " + path);
  write_fully(fd, bytes, path);
  // Some file systems report a failed write only at close.
  if (close(fd) != 0) fail("cannot write " + path);
}

int memory_file(std::string_view bytes) {
  const int fd = memfd_create("test-input", MFD_CLOEXEC);
  if (fd < 0) fail("memfd_create");
  write_fully(fd, bytes, "an in-memory file");
  // Writing left the offset at the end, where a reader would see no bytes at all.
  if (lseek(fd, 0, SEEK_SET) != 0) fail("lseek");
  return fd;
}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) close(fd_);
}

std::string read_all(int fd) {
  // Needs a seekable descriptor: a pipe fails here and throws. The offset is left at the end.
  if (lseek(fd, 0, SEEK_SET) != 0) fail("lseek");
  bool ok = false;
  std::string bytes = read_rest(fd, &ok);
  if (!ok) fail("read");
  return bytes;
}

MemoryStream::MemoryStream() : file_(fdopen(memory_file(""), "w+")) {
  if (file_ == nullptr) fail("fdopen");
}

// fclose also closes the descriptor that fdopen took over.
MemoryStream::~MemoryStream() { std::fclose(file_); }

std::string MemoryStream::contents() {
  // Bytes still in the stdio buffer are invisible to the descriptor until flushed.
  if (std::fflush(file_) != 0) fail("fflush");
  const int fd = fileno(file_);
  const off_t end = lseek(fd, 0, SEEK_CUR);
  std::string bytes = read_all(fd);
  // read_all() moved the shared offset, so it is put back and later writes go on where they stood.
  if (lseek(fd, end, SEEK_SET) != end) fail("lseek");
  return bytes;
}

std::string numbered_words(int count, int first) {
  std::string words;
  // Nine bytes a word: "w", seven digits and a line feed. The zeros keep byte order equal to
  // numeric order up to 9999999, so w0000009 sorts before w0000010.
  words.reserve(static_cast<std::size_t>(count) * 9);
  char buf[32];
  for (int i = first; i < first + count; ++i) {
    std::snprintf(buf, sizeof buf, "w%07d\n", i);
    words += buf;
  }
  return words;
}

std::string lines_of(const std::vector<std::string>& words) {
  std::string lines;
  // An empty word still gives an empty line, while an empty list gives "".
  for (const std::string& w : words) lines += w + "\n";
  return lines;
}

}  // namespace testing_support
