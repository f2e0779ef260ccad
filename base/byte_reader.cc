/*
 * Opens files and reads descriptors, hiding interrupted calls and empty non-blocking descriptors
 * from callers. Both ways of reading end in read_retrying: read_all drains a descriptor into a
 * ByteBuffer, while a ByteReader refills its block through a function pointer, read_fd for a plain
 * descriptor. A refill overwrites the block from its start, so it happens only once pos_ has
 * reached len_.
 */
#include "base/byte_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

int open_retrying(int dir_fd, const char* name, int flags, unsigned mode) {
  int fd;
  do {
    fd = openat(dir_fd, name, flags, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int open_input_file(const char* name, int flags) {
  const int fd = open_retrying(AT_FDCWD, name, O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    // Set after close, which may change errno itself.
    errno = error;
    return -1;
  }
  return fd;
}

int open_stream_file(const char* name) {
  const int fd = open_input_file(name, O_NONBLOCK);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    // Readable once a writer has written or come and gone.
    pollfd ready{fd, POLLIN, 0};
    // A timeout gives 0 and ends the wait, so the descriptor is returned either way; a signal
    // restarts the full wait.
    while (poll(&ready, 1, kFifoWriterWaitMs) < 0 && errno == EINTR) {
    }
  }
  return fd;
}

long read_retrying(int fd, void* buffer, std::size_t size, long long offset) {
  for (;;) {
    const ssize_t n = offset < 0
                          ? read(fd, buffer, size)
                          : pread(fd, buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<long>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor set non-blocking (a standard input or pipe shared
      // with a program that asked for it): waited on until it has bytes.
      pollfd ready{fd, POLLIN, 0};
      int polled;
      do {
        polled = poll(&ready, 1, -1);
      } while (polled < 0 && errno == EINTR);
      if (polled < 0) return -1;
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

Status read_all(int fd, ByteBuffer* bytes, std::size_t most) {
  // Static, not on the stack, which may be small; one file is read at a
  // time.
  static unsigned char block[16 * 1024];
  for (;;) {
    const long n = read_retrying(fd, block, sizeof block);
    if (n < 0) return Status::from_errno();
    if (n == 0) return Status();
    const auto got = static_cast<std::size_t>(n);
    // The first test keeps the subtraction from wrapping. With `most` 40000 and 1 byte held, two
    // blocks of 16384 fit; 7231 bytes are then left, so a read of 7232 is refused whole.
    if (bytes->size() > most || most - bytes->size() < got) {
      return Status::failed(EFBIG);
    }
    if (!bytes->append(block, got)) return Status::failed(ENOMEM);
  }
}

long read_fd(void* context, unsigned char* buffer, std::size_t size) {
  return read_retrying(*static_cast<const int*>(context), buffer, size);
}

// The context points at this object's own fd_, so a copied reader would still read through the
// original.
ByteReader::ByteReader(int fd) : read_(&read_fd), context_(&fd_), fd_(fd) {
  allocate();
}

ByteReader::ByteReader(ReadFunction read, void* context)
    : read_(read), context_(context) {
  allocate();
}

ByteReader::~ByteReader() {
  if (buf_ != fallback_) std::free(buf_);
}

void ByteReader::allocate() {
  buf_ = static_cast<unsigned char*>(std::malloc(kBufferSize));
  capacity_ = kBufferSize;
  if (buf_ == nullptr) {
    buf_ = fallback_;
    capacity_ = sizeof fallback_;
  }
}

bool ByteReader::fill() {
  if (at_end_) return false;
  // Cleared so that a read function that fails without setting errno gives EIO, not a stale error.
  errno = 0;
  const long n = read_(context_, buf_, capacity_);
  if (n <= 0) {
    at_end_ = true;  // end of the input, or an error that ends it
    if (n < 0) error_ = errno != 0 ? errno : EIO;
    return false;
  }
  pos_ = 0;
  // Bounded so that get() stays inside the block whatever count the function returns.
  len_ = static_cast<std::size_t>(n) < capacity_ ? static_cast<std::size_t>(n)
                                                 : capacity_;
  return true;
}
