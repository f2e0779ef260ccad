#include "fuzz_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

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

namespace {

// Sends `bytes` to the packet socket `fd` in chunks whose sizes follow a
// sequence seeded by `seed`, then shuts the sending side.
void feed(int fd, const std::string& bytes, std::size_t seed) {
  std::uint64_t x = seed * 0x9E3779B97F4A7C15u + 1;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    // Mostly tiny chunks, so that every kind of byte meets a boundary, now
    // and then a longer one. Never an empty one: a packet of no bytes would
    // read as the end of the input.
    std::size_t size = 1 + (x >> 33) % 7;
    if ((x >> 20) % 8 == 0) size = 1 + (x >> 40) % 300;
    if (size > bytes.size() - pos) size = bytes.size() - pos;
    ssize_t n = send(fd, bytes.data() + pos, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == ENOBUFS || errno == ENOMEM)) {
      // Short of buffer space for the moment: try the same chunk again.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (n <= 0) break;  // the reader has gone
    pos += static_cast<std::size_t>(n);
  }
  shutdown(fd, SHUT_WR);
}

// One thread for the whole process feeds each ChunkedInput in turn. A
// thread made for every input would do as well, but the sanitizers keep a
// little memory for every thread ever made, which adds up over millions of
// inputs.
class Feeder {
 public:
  // Never destroyed: the thread waits for work until the process ends.
  static Feeder& instance() {
    static Feeder* const feeder = new Feeder;
    return *feeder;
  }

  // Starts feeding `*bytes` to `fd`; returns at once.
  // REQUIRES: the previous feed has been waited for.
  void start(int fd, const std::string* bytes, std::size_t seed) {
    std::lock_guard<std::mutex> lock(mu_);
    fd_ = fd;
    bytes_ = bytes;
    seed_ = seed;
    busy_ = true;
    cv_.notify_all();
  }

  // Waits until the feed that start() began is done.
  void wait() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return !busy_; });
  }

 private:
  Feeder() : thread_([this] { run(); }) { thread_.detach(); }

  void run() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      cv_.wait(lock, [this] { return busy_; });
      const int fd = fd_;
      const std::string* bytes = bytes_;
      const std::size_t seed = seed_;
      lock.unlock();
      feed(fd, *bytes, seed);
      lock.lock();
      busy_ = false;
      cv_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  bool busy_ = false;
  int fd_ = -1;
  const std::string* bytes_ = nullptr;
  std::size_t seed_ = 0;
  std::thread thread_;  // last, so that it starts with the rest in place
};

}  // namespace

ChunkedInput::ChunkedInput(std::string bytes, std::size_t seed)
    : bytes_(std::move(bytes)) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
    fuzz_fail("socketpair");
  }
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  Feeder::instance().start(write_fd_, &bytes_, seed);
}

ChunkedInput::~ChunkedInput() {
  // Closing the reading end first frees a feeder that still waits for room.
  shutdown(read_fd_, SHUT_RDWR);
  Feeder::instance().wait();
  close(read_fd_);
  close(write_fd_);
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
