#include "fuzz_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

void fuzz_fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

namespace {

void write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fuzz_fail("cannot write a scratch file");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

int memory_file(std::string_view bytes) {
  int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
  if (fd < 0) fuzz_fail("memfd_create");
  write_fully(fd, bytes);
  if (lseek(fd, 0, SEEK_SET) != 0) fuzz_fail("lseek");
  return fd;
}

std::string read_all(int fd) {
  std::string bytes;
  if (lseek(fd, 0, SEEK_SET) != 0) fuzz_fail("lseek");
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fuzz_fail("read");
    if (n == 0) return bytes;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
}

MemoryStream::MemoryStream() : file_(open_memstream(&data_, &size_)) {
  if (file_ == nullptr) fuzz_fail("open_memstream");
}

MemoryStream::~MemoryStream() {
  std::fclose(file_);
  std::free(data_);
}

std::string MemoryStream::contents() {
  std::fflush(file_);
  return std::string(data_, size_);
}

ChunkedInput::ChunkedInput(std::string_view bytes, std::size_t seed)
    : bytes_(bytes), state_(seed * 0x9E3779B97F4A7C15u + 1) {}

long ChunkedInput::read(void* context, unsigned char* buffer,
                        std::size_t size) {
  auto* input = static_cast<ChunkedInput*>(context);
  const std::size_t left = input->bytes_.size() - input->pos_;
  if (left == 0 || size == 0) return 0;
  std::uint64_t& x = input->state_;
  x = x * 6364136223846793005u + 1442695040888963407u;
  std::size_t chunk = 1 + (x >> 33) % 7;
  if ((x >> 20) % 8 == 0) chunk = 1 + (x >> 40) % 300;
  chunk = std::min({chunk, left, size});
  std::memcpy(buffer, input->bytes_.data() + input->pos_, chunk);
  input->pos_ += chunk;
  return static_cast<long>(chunk);
}

InDirectory::InDirectory(const std::string& dir)
    : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (previous_ < 0 || chdir(dir.c_str()) != 0) fuzz_fail("chdir");
}

InDirectory::~InDirectory() {
  if (fchdir(previous_) != 0) fuzz_fail("fchdir");
  close(previous_);
}

const std::string& scratch_directory() {
  // Never destroyed, so that the exit handler that removes the directory
  // can still name it.
  static const std::string* const dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "spelltools-fuzz-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) == nullptr) fuzz_fail("mkdtemp");
    return new std::string(pattern);
  }();
  static const bool cleanup_registered = [] {
    return std::atexit([] {
             std::error_code ec;
             std::filesystem::remove_all(*dir, ec);
           }) == 0;
  }();
  (void)cleanup_registered;
  return *dir;
}

void write_file(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fuzz_fail("cannot create a scratch file");
  write_fully(fd, bytes);
  close(fd);
}

std::string read_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string bytes = read_all(fd);
  close(fd);
  return bytes;
}
