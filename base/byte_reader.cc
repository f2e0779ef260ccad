#include "base/byte_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

int open_input_file(const char* name, int flags) {
  int fd;
  do {
    fd = open(name, O_RDONLY | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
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

long read_fd(void* context, unsigned char* buffer, std::size_t size) {
  return read_retrying(*static_cast<const int*>(context), buffer, size);
}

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
  errno = 0;
  const long n = read_(context_, buf_, capacity_);
  if (n <= 0) {
    at_end_ = true;  // end of the input, or an error that ends it
    if (n < 0) error_ = errno != 0 ? errno : EIO;
    return false;
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(n) < capacity_ ? static_cast<std::size_t>(n)
                                                 : capacity_;
  return true;
}
