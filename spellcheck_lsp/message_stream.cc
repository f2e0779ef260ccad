#include "spellcheck_lsp/message_stream.h"

#include <errno.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::size_t kShrinkAbove = 1024 * 1024;
constexpr char kLengthName[] = "Content-Length:";

// The position of "\r\n\r\n" in `bytes`, or npos.
std::size_t header_end(std::string_view bytes) {
  return bytes.find("\r\n\r\n");
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Reads the header `header` (its lines, without the empty line): false
// when a line is not "Name: value" or Content-Length is missing, given
// twice or not a number; *junk tells a name that is no header's name.
bool read_header(std::string_view header, std::uint64_t* length,
                 bool* too_large, bool* junk) {
  bool have_length = false;
  *too_large = false;
  *junk = false;
  while (!header.empty()) {
    std::size_t eol = header.find("\r\n");
    if (eol == std::string_view::npos) eol = header.size();
    const std::string_view line = std::string_view(header.data(), eol);
    header.remove_prefix(eol == header.size() ? eol : eol + 2);
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    const std::string_view name = std::string_view(line.data(), colon);
    for (const char c : name) {
      const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-';
      if (!token) {
        // Not a header at all: bytes left from a message cut short.
        *junk = true;
        return false;
      }
    }
    std::string_view value(line.data() + colon + 1, line.size() - colon - 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
      value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
      value.remove_suffix(1);
    }
    if (!same_name(name, "Content-Length")) continue;
    if (have_length || value.empty() || value.size() > 19) {
      // Twenty digits or more can only be a length past any limit; it is
      // not a number that can be skipped, so the header is refused.
      return false;
    }
    std::uint64_t n = 0;
    for (const char c : value) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    have_length = true;
    *length = n;
    *too_large = n > MessageReader::kMaxBody;
  }
  return have_length;
}

}  // namespace

MessageReader::~MessageReader() { std::free(data_); }

bool MessageReader::fill(std::size_t want) {
  if (ended_) return false;
  const std::size_t room = want > kReadBlock ? want : kReadBlock;
  if (begin_ > 0 && capacity_ - begin_ < room) {
    std::memmove(data_, data_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_ || capacity_ < begin_ + room) {
    std::size_t capacity = begin_ + room;
    if (capacity < end_ + kReadBlock) capacity = end_ + kReadBlock;
    char* grown = static_cast<char*>(std::realloc(data_, capacity));
    if (grown == nullptr) {
      error_ = ENOMEM;
      return false;
    }
    data_ = grown;
    capacity_ = capacity;
  }
  for (;;) {
    const ssize_t got = read(fd_, data_ + end_, capacity_ - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      ended_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      pollfd p{fd_, POLLIN, 0};
      poll(&p, 1, -1);
      continue;
    }
    error_ = errno;
    ended_ = true;
    return false;
  }
}

void MessageReader::skip_to_next_header(std::size_t from) {
  const std::string_view held(data_ + begin_, end_ - begin_);
  const std::size_t next = held.find(kLengthName, from);
  if (next != std::string_view::npos) {
    begin_ += next;
    return;
  }
  // A name cut at the end of what was read is kept for the next read.
  const std::size_t keep = sizeof kLengthName - 2;
  if (held.size() > keep) begin_ = end_ - keep;
}

bool MessageReader::discard(std::uint64_t count) {
  while (count > 0) {
    const std::size_t held = end_ - begin_;
    if (held > 0) {
      const std::size_t take =
          count < held ? static_cast<std::size_t>(count) : held;
      begin_ += take;
      count -= take;
      continue;
    }
    begin_ = end_ = 0;
    if (!fill(1)) return false;
  }
  return true;
}

MessageReader::Event MessageReader::next(std::string_view* body) {
  if (capacity_ > kShrinkAbove && end_ - begin_ < kReadBlock) {
    // The block that held a large message is given back.
    std::memmove(data_, data_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    char* smaller = static_cast<char*>(std::realloc(data_, kReadBlock));
    if (smaller != nullptr) {
      data_ = smaller;
      capacity_ = kReadBlock;
    }
  }
  for (;;) {
    const std::string_view held(data_ + begin_, end_ - begin_);
    const std::size_t end = header_end(held);
    if (end == std::string_view::npos || end > kMaxHeader) {
      if (held.size() >= kMaxHeader) {
        resyncing_ = true;
        skip_to_next_header(1);
        return Event::kBadHeader;
      }
      if (!fill(kMaxHeader)) {
        if (error_ != 0) return Event::kReadError;
        // What is left without an end of header cannot be a message.
        const bool junk = begin_ != end_ && !resyncing_;
        begin_ = end_;
        return junk ? Event::kBadHeader : Event::kEnd;
      }
      continue;
    }
    std::uint64_t length = 0;
    bool too_large = false;
    bool junk = false;
    if (!read_header(std::string_view(held.data(), end), &length, &too_large,
                     &junk)) {
      resyncing_ = true;
      if (junk && std::string_view(held.data() + 1, end).find(kLengthName) !=
                      std::string_view::npos) {
        // The next message's header begins among the lines.
        skip_to_next_header(1);
      } else {
        // The header is dropped with its empty line: the next message may
        // follow right after it.
        begin_ += end + 4;
        skip_to_next_header(0);
      }
      return Event::kBadHeader;
    }
    begin_ += end + 4;
    if (too_large) {
      discard(length);
      return Event::kTooLarge;
    }
    const auto size = static_cast<std::size_t>(length);
    while (end_ - begin_ < size) {
      if (!fill(size)) {
        if (error_ == ENOMEM) {
          error_ = 0;
          discard(length);
          return Event::kNoMemory;
        }
        if (error_ != 0) return Event::kReadError;
        begin_ = end_;
        return Event::kEnd;  // the body was cut short by the end
      }
    }
    resyncing_ = false;
    *body = std::string_view(data_ + begin_, size);
    begin_ += size;
    return Event::kMessage;
  }
}

bool MessageReader::input_waiting() {
  // Bytes held count when a header ends among them: bytes that cannot
  // begin a message wait for more input without holding anything up.
  if (header_end(std::string_view(data_ + begin_, end_ - begin_)) !=
      std::string_view::npos) {
    return true;
  }
  if (ended_) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

int write_message(int fd, std::string_view body) {
  char header[64];
  const int header_size = std::snprintf(
      header, sizeof header, "Content-Length: %zu\r\n\r\n", body.size());
  iovec parts[2] = {
      {header, static_cast<std::size_t>(header_size)},
      {const_cast<char*>(body.data()), body.size()},
  };
  int first = 0;
  while (first < 2) {
    const ssize_t wrote = writev(fd, parts + first, 2 - first);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, -1);
        continue;
      }
      return errno;
    }
    auto left = static_cast<std::size_t>(wrote);
    while (first < 2 && left >= parts[first].iov_len) {
      left -= parts[first].iov_len;
      ++first;
    }
    if (first < 2) {
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
      parts[first].iov_len -= left;
    }
  }
  return 0;
}
