#include "checker/dict_bytes.h"

#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/byte_reader.h"
#include "base/mapping_guard.h"

DictBytes::~DictBytes() { release(); }

void DictBytes::stop(int error) {
  if (error == 0) {
    changed_ = true;
  } else if (read_error_ == 0) {
    read_error_ = error;
  }
  // The bytes are not read again: every read finds the end.
  size_ = 0;
  length_ = 0;
  base_ = 0;
}

bool DictBytes::guarded(void (*fn)(void*), void* context) {
  if (map_ == nullptr) {
    fn(context);
    return intact();
  }
  if (!call_guarding_mapping(map_, static_cast<std::size_t>(size_), fn,
                             context)) {
    // Cut short under the mapping, or a page that could not be read.
    struct stat st;
    const bool shorter = map_fd_ < 0 || fstat(map_fd_, &st) != 0 ||
                         static_cast<std::uint64_t>(st.st_size) < size_;
    stop(shorter ? 0 : EIO);
    return false;
  }
  return intact();
}

void DictBytes::release() {
  if (map_ != nullptr) munmap(map_, mapped_size_);
  if (map_fd_ >= 0) close(map_fd_);
  map_fd_ = -1;
  mapped_size_ = 0;
  read_error_ = 0;
  changed_ = false;
  std::free(owned_);
  if (fd_ >= 0) close(fd_);
  if (window_ != small_window_) std::free(window_);
  window_ = nullptr;
  map_ = nullptr;
  owned_ = nullptr;
  fd_ = -1;
  data_ = nullptr;
  base_ = 0;
  length_ = 0;
  size_ = 0;
  may_hold_nul_ = false;
  regular_ = false;
}

bool DictBytes::assign(std::string_view bytes) {
  release();
  if (bytes.empty()) return true;
  owned_ = static_cast<char*>(std::malloc(bytes.size()));
  if (owned_ == nullptr) return false;
  std::memcpy(owned_, bytes.data(), bytes.size());
  data_ = owned_;
  length_ = bytes.size();
  size_ = bytes.size();
  may_hold_nul_ = std::memchr(owned_, 0, length_) != nullptr;
  return true;
}

void DictBytes::view(std::string_view bytes, bool may_hold_nul) {
  release();
  data_ = bytes.data();
  length_ = bytes.size();
  size_ = bytes.size();
  may_hold_nul_ = may_hold_nul;
}

Status DictBytes::open(const char* name, Mode mode, std::size_t window_bytes) {
  // A FIFO without a writer reads as empty instead of holding the run.
  const int fd = open_stream_file(name);
  if (fd < 0) return Status::from_errno();
  release();
  window_bytes_ = window_bytes < kMinWindowBytes ? kMinWindowBytes
                  : window_bytes > kWindowBytes  ? kWindowBytes
                                                 : window_bytes;
  struct stat st;
  // A regular file whose size reads as 0 may hold bytes all the same (a
  // file of /proc): it is read to its end as a pipe is.
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular && st.st_size > 0) {
    regular_ = true;
    size_ = static_cast<std::uint64_t>(st.st_size);
    void* map = mode == Mode::kMapped
                    ? mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ,
                           MAP_PRIVATE, fd, 0)
                    : MAP_FAILED;
    if (map != MAP_FAILED) {
      // A fault on the mapping (the file cut short) is caught by the
      // guarded calls, as here.
      catch_mapping_faults();
      map_ = map;
      mapped_size_ = static_cast<std::size_t>(size_);
      map_fd_ = fd;
      data_ = static_cast<const char*>(map);
      length_ = static_cast<std::size_t>(size_);
      guard([this] {
        may_hold_nul_ = std::memchr(data_, 0, length_) != nullptr;
      });
      if (!intact()) return Status::failed(read_error_);
      return Status();
    }
    // Not mappable: read through the window from here on.
    window_ = static_cast<char*>(std::malloc(window_bytes_));
    if (window_ == nullptr) {
      window_ = small_window_;
      window_bytes_ = sizeof small_window_;
    }
    fd_ = fd;
    may_hold_nul_ = true;
    data_ = window_;
    return Status();
  }
  // A pipe or a device: read to its end, in a block that doubles, up to
  // kMaxStreamBytes (a device such as /dev/zero never ends).
  std::size_t capacity = 0;
  std::size_t used = 0;
  char* bytes = nullptr;
  for (;;) {
    if (used == capacity) {
      if (capacity >= kMaxStreamBytes) {
        std::free(bytes);
        close(fd);
        read_error_ = EFBIG;
        return Status::failed(EFBIG);
      }
      const std::size_t grown = capacity == 0 ? 64 * 1024 : capacity * 2;
      char* more = static_cast<char*>(std::realloc(bytes, grown));
      if (more == nullptr) {
        std::free(bytes);
        close(fd);
        return Status::failed(ENOMEM);
      }
      bytes = more;
      capacity = grown;
    }
    const long n = read_retrying(fd, bytes + used, capacity - used);
    if (n < 0) {
      // Told, never taken for the end: a part of a dictionary would
      // answer that the rest of its words are unknown.
      const Status failed = Status::from_errno();
      std::free(bytes);
      close(fd);
      read_error_ = failed.code();
      return failed;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  close(fd);
  // An empty regular file is the empty dictionary it always was, with its
  // index file; one that held bytes has its index in memory only.
  regular_ = regular && used == 0;
  owned_ = bytes;
  data_ = owned_;
  length_ = used;
  size_ = used;
  may_hold_nul_ = std::memchr(owned_, 0, used) != nullptr;
  return Status();
}

bool DictBytes::load(std::uint64_t offset) {
  if (fd_ < 0 || offset >= size_) return false;
  base_ = offset;
  length_ = 0;
  while (length_ < window_bytes_) {
    const long n =
        read_retrying(fd_, window_ + length_, window_bytes_ - length_,
                      static_cast<long long>(base_ + length_));
    if (n < 0) {
      stop(errno != 0 ? errno : EIO);
      return false;
    }
    if (n == 0) break;
    length_ += static_cast<std::size_t>(n);
  }
  if (length_ == 0) {
    // The file got shorter than it was.
    stop(0);
    return false;
  }
  return true;
}

std::size_t DictBytes::read_at(std::uint64_t offset, char* buffer,
                               std::size_t size) {
  if (offset >= size_) return 0;
  if (size > size_ - offset) size = static_cast<std::size_t>(size_ - offset);
  if (fd_ < 0) {
    std::memcpy(buffer, data_ + offset, size);
    return size;
  }
  std::size_t done = 0;
  while (done < size) {
    const long n = read_retrying(fd_, buffer + done, size - done,
                                 static_cast<long long>(offset + done));
    if (n <= 0) {
      stop(n < 0 ? (errno != 0 ? errno : EIO) : 0);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}
