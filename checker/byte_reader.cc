/*
 * Opens input files and refills the reader's buffer, retrying calls that a signal interrupts.
 */
#include "byte_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_input_file(const char* name) {
  int fd;
  do {
    fd = open(name, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  // Opening a directory read-only succeeds, so only its mode tells it apart.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool ByteReader::fill() {
  if (at_end_) return false;
  for (;;) {
    ssize_t n = read(fd_, buf_, kBufferSize);
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // Kept, so later calls return false without reading again.
    at_end_ = true;  // end of file, or an error that ends the input
    return false;
  }
}
