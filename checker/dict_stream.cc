#include "dict_stream.h"

#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "byte_reader.h"

std::string_view word_of_token(std::string_view token) {
  return token.substr(0, token.find('\0'));
}

namespace {

std::uint64_t next_contents_id() {
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace

DictStream::~DictStream() { release(); }

void DictStream::release() {
  if (map_ != nullptr) munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
  owned_.clear();
  data_ = nullptr;
  size_ = 0;
  id_ = next_contents_id();
}

void DictStream::assign(std::string bytes) {
  release();
  owned_ = std::move(bytes);
  data_ = owned_.data();
  size_ = owned_.size();
}

bool DictStream::open(const char* name) {
  int fd = open_input_file(name);
  if (fd < 0) return false;
  release();
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                     MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      map_ = map;
      map_size_ = static_cast<std::size_t>(st.st_size);
      data_ = static_cast<const char*>(map);
      size_ = map_size_;
      close(fd);
      return true;
    }
  }
  // Not mappable (empty, a pipe, a device): read it to its end.
  std::string bytes;
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      bytes.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(fd);
  assign(std::move(bytes));
  return true;
}
