#include "checker/dict_stream.h"

#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "base/byte_reader.h"
#include "base/mapping_guard.h"

DictStream::~DictStream() { release(); }

void DictStream::stop(int error) {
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

bool DictStream::guarded(void (*fn)(void*), void* context) {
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

void DictStream::release() {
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

bool DictStream::open(const char* name, Mode mode, std::size_t window_bytes) {
  // A FIFO without a writer reads as empty instead of holding the run.
  const int fd = open_stream_file(name);
  if (fd < 0) return false;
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
      if (!intact()) {
        errno = read_error_ != 0 ? read_error_ : EIO;
        return false;
      }
      return true;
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
    return true;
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
        errno = EFBIG;
        return false;
      }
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
    if (n < 0) {
      // Told, never taken for the end: a part of a dictionary would
      // answer that the rest of its words are unknown.
      const int error = errno;
      std::free(bytes);
      close(fd);
      read_error_ = error;
      errno = error;
      return false;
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
  return true;
}

bool DictStream::load(std::uint64_t offset) {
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

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of `x` that is not zero.
constexpr std::uint64_t nonzero_bytes(std::uint64_t x) {
  return (((x & ~kHighs) + ~kHighs) | x) & kHighs;
}

// The high bit of every white-space byte of `x` (0x09-0x0D, 0x20), and of
// every NUL byte when `with_nul`. Exact for every byte.
constexpr std::uint64_t space_bytes(std::uint64_t x, bool with_nul) {
  const std::uint64_t low7 = x & ~kHighs;
  const std::uint64_t in_range =
      (low7 + (0x80 - 0x09) * kOnes) & ~(low7 + (0x80 - 0x0E) * kOnes);
  const std::uint64_t blank = ~nonzero_bytes(x ^ (0x20 * kOnes)) & kHighs;
  const std::uint64_t nul = with_nul ? ~nonzero_bytes(x) & kHighs : 0;
  return ((in_range & ~x & kHighs) | blank | nul) & kHighs;
}

constexpr bool kLittle = std::endian::native == std::endian::little;

}  // namespace

int DictStream::read_forward(std::uint64_t pos, const unsigned char* folded,
                             std::size_t size) {
  for (;;) {
    // Skips the white space, window by window.
    for (;;) {
      if (pos >= size_) return -1;
      if ((pos < base_ || pos >= base_ + length_) && !load(pos)) return -1;
      const char* at = data_ + (pos - base_);
      const char* const end = data_ + length_;
      while (at < end && is_space_byte(static_cast<unsigned char>(*at))) ++at;
      pos = base_ + static_cast<std::uint64_t>(at - data_);
      if (at < end) break;
    }
    // The comparison is decided within the word's length and one byte, so
    // those bytes are made to lie in the window.
    if (pos + size + 1 > base_ + length_ && base_ + length_ < size_ &&
        !load(pos)) {
      return -1;
    }
    const unsigned char* at =
        reinterpret_cast<const unsigned char*>(data_) + (pos - base_);
    const std::size_t left = static_cast<std::size_t>(base_ + length_ - pos);
    // The first place where the dictionary word ends (white space, a NUL
    // byte or the end of the bytes), the looked-up word ends, or the two
    // differ; eight bytes at a time where eight can be read.
    std::size_t i = 0;
    if constexpr (kLittle) {
      while (i + 8 <= left) {
        std::uint64_t x;
        std::uint64_t w;
        std::memcpy(&x, at + i, 8);
        std::memcpy(&w, folded + i, 8);
        std::uint64_t stop =
            space_bytes(x, true) | nonzero_bytes(fold_eight_bytes(x) ^ w);
        if (size - i < 8) stop |= std::uint64_t{0x80} << (8 * (size - i));
        if (stop != 0) {
          i += static_cast<std::size_t>(std::countr_zero(stop)) / 8;
          break;
        }
        i += 8;
      }
    }
    int r;
    for (;; ++i) {
      const bool word_ends = i == left || is_space_byte(at[i]) || at[i] == 0;
      if (i == size) {
        r = word_ends ? 0 : -1;
        break;
      }
      if (word_ends) {
        r = 1;
        break;
      }
      const unsigned char t = fold_byte(at[i]);
      if (t != folded[i]) {
        r = folded[i] < t ? -1 : 1;
        break;
      }
    }
    if (r == 0) return 1;
    if (r < 0) return -1;
    // On to the end of this token, window by window.
    pos += i;
    for (;;) {
      if (pos >= size_) return -1;
      if ((pos < base_ || pos >= base_ + length_) && !load(pos)) return -1;
      const unsigned char* a =
          reinterpret_cast<const unsigned char*>(data_) + (pos - base_);
      const unsigned char* const end =
          reinterpret_cast<const unsigned char*>(data_) + length_;
      if constexpr (kLittle) {
        while (end - a >= 8) {
          std::uint64_t x;
          std::memcpy(&x, a, 8);
          const std::uint64_t spaces = space_bytes(x, false);
          if (spaces != 0) {
            a += std::countr_zero(spaces) / 8;
            break;
          }
          a += 8;
        }
      }
      while (a < end && !is_space_byte(*a)) ++a;
      pos = base_ + static_cast<std::uint64_t>(
                        a - reinterpret_cast<const unsigned char*>(data_));
      if (a < end) break;
    }
  }
}

bool DictStream::names_word_slowly(std::uint64_t offset,
                                   std::string_view word) {
  if (offset >= size_) return false;
  if (offset > 0) {
    char around[2];
    if (read_at(offset - 1, around, 2) != 2) return false;
    if (!is_space_byte(static_cast<unsigned char>(around[0])) &&
        !is_space_byte(static_cast<unsigned char>(around[1]))) {
      return false;
    }
  }
  std::uint64_t pos = offset;
  DictToken token;
  if (!next_token(&pos, &token) || token.word_size != word.size()) {
    return false;
  }
  if (!token.cut) return compare_words(token.word, word) == 0;
  // A word longer than the window, compared piece by piece.
  char piece[512];
  for (std::size_t done = 0; done < word.size();) {
    std::size_t n = sizeof piece;
    if (n > word.size() - done) n = word.size() - done;
    if (read_at(token.start + done, piece, n) != n ||
        compare_words({piece, n}, word.substr(done, n)) != 0) {
      return false;
    }
    done += n;
  }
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
    if (n <= 0) {
      stop(n < 0 ? (errno != 0 ? errno : EIO) : 0);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}
