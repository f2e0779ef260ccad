#include "dict_stream.h"

#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "byte_reader.h"

DictStream::~DictStream() { release(); }

void DictStream::release() {
  if (map_ != nullptr) munmap(map_, size_);
  std::free(owned_);
  if (fd_ >= 0) close(fd_);
  map_ = nullptr;
  owned_ = nullptr;
  fd_ = -1;
  data_ = nullptr;
  base_ = 0;
  length_ = 0;
  size_ = 0;
  may_hold_nul_ = false;
}

bool DictStream::assign(std::string_view bytes) {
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

bool DictStream::open(const char* name, Mode mode) {
  const int fd = open_input_file(name);
  if (fd < 0) return false;
  release();
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (size_ == 0) {
      close(fd);
      return true;
    }
    void* map = mode == Mode::kMapped
                    ? mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ,
                           MAP_PRIVATE, fd, 0)
                    : MAP_FAILED;
    if (map != MAP_FAILED) {
      map_ = map;
      data_ = static_cast<const char*>(map);
      length_ = static_cast<std::size_t>(size_);
      may_hold_nul_ = std::memchr(data_, 0, length_) != nullptr;
      close(fd);
      return true;
    }
    // Not mappable: read through the window from here on.
    fd_ = fd;
    may_hold_nul_ = true;
    data_ = window_;
    return true;
  }
  // A pipe or a device: read to its end, in a block that doubles.
  std::size_t capacity = 0;
  std::size_t used = 0;
  char* bytes = nullptr;
  for (;;) {
    if (used == capacity) {
      const std::size_t grown = capacity == 0 ? 64 * 1024 : capacity * 2;
      char* more = static_cast<char*>(std::realloc(bytes, grown));
      if (more == nullptr) {
        std::free(bytes);
        close(fd);
        errno = ENOMEM;
        return false;
      }
      bytes = more;
      capacity = grown;
    }
    const long n = read_retrying(fd, bytes + used, capacity - used);
    if (n <= 0) break;  // the end, or an error that ends the input
    used += static_cast<std::size_t>(n);
  }
  close(fd);
  owned_ = bytes;
  data_ = owned_;
  length_ = used;
  size_ = used;
  may_hold_nul_ = std::memchr(owned_, 0, used) != nullptr;
  return true;
}

bool DictStream::load(std::uint64_t offset) {
  if (fd_ < 0 || offset >= size_) return false;
  base_ = offset;
  length_ = 0;
  while (length_ < kWindowBytes) {
    const long n = read_retrying(fd_, window_ + length_, kWindowBytes - length_,
                                 static_cast<long long>(base_ + length_));
    if (n <= 0) break;
    length_ += static_cast<std::size_t>(n);
  }
  if (length_ == 0) {
    // The file got shorter than it was: what is missing reads as its end.
    size_ = offset;
    return false;
  }
  return true;
}

bool DictStream::next_token(std::uint64_t* pos, DictToken* token,
                            std::uint64_t* line_feeds) {
  std::uint64_t p = *pos;
  // Skips the white space, window by window.
  for (;;) {
    if (p >= size_) {
      *pos = size_;
      return false;
    }
    if ((p < base_ || p >= base_ + length_) && !load(p)) {
      *pos = size_;
      return false;
    }
    const char* at = data_ + (p - base_);
    const char* const end = data_ + length_;
    if (line_feeds != nullptr) {
      while (at < end && is_space_byte(static_cast<unsigned char>(*at))) {
        *line_feeds += *at == '\n';
        ++at;
      }
    } else {
      while (at < end && is_space_byte(static_cast<unsigned char>(*at))) ++at;
    }
    p = base_ + static_cast<std::uint64_t>(at - data_);
    if (at < end) break;
  }
  // A token that does not end inside the window is read again from a
  // window that starts with it; one longer than the window is kept cut.
  token->start = p;
  token->cut = false;
  for (bool moved = false;; moved = true) {
    const char* const first = data_ + (p - base_);
    const char* const end = data_ + length_;
    const char* at = first;
    while (at < end && !is_space_byte(static_cast<unsigned char>(*at))) ++at;
    const bool whole = at < end || base_ + length_ >= size_;
    if (whole) {
      const std::size_t n = static_cast<std::size_t>(at - first);
      token->end = p + n;
      std::string_view word(first, n);
      if (may_hold_nul_) word = word_of_token(word);
      token->word = word;
      token->word_size = word.size();
      *pos = token->end;
      return true;
    }
    if (moved || p == base_) break;  // longer than the window
    if (!load(p)) {
      *pos = size_;
      return false;
    }
  }
  // From the window's start on: keep the first bytes, then find the end
  // and the first NUL byte window by window.
  std::size_t kept =
      length_ < DictToken::kPrefixBytes ? length_ : DictToken::kPrefixBytes;
  std::memcpy(token->prefix, data_, kept);
  std::uint64_t nul = size_;
  if (const void* z = std::memchr(token->prefix, 0, kept)) {
    kept =
        static_cast<std::size_t>(static_cast<const char*>(z) - token->prefix);
  }
  std::uint64_t q = p;
  for (;;) {
    if ((q < base_ || q >= base_ + length_) && !load(q)) break;
    const char* const first = data_ + (q - base_);
    const char* const end = data_ + length_;
    const char* at = first;
    while (at < end && !is_space_byte(static_cast<unsigned char>(*at))) {
      if (*at == '\0' && nul == size_) {
        nul = base_ + static_cast<std::uint64_t>(at - data_);
      }
      ++at;
    }
    q = base_ + static_cast<std::uint64_t>(at - data_);
    if (at < end || q >= size_) break;
  }
  token->end = q;
  token->word_size = (nul < q ? nul : q) - p;
  token->word = std::string_view(token->prefix, kept);
  token->cut = token->word_size > kept;
  *pos = q;
  return true;
}

std::size_t DictStream::read_at(std::uint64_t offset, char* buffer,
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
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}
