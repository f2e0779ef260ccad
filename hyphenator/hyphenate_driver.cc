#include "hyphenate_driver.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "pair_tables.h"
#include "suffix_rules.h"

namespace {

// Input is read and output written in blocks of this many bytes.
constexpr std::size_t kBlockSize = 64 * 1024;

bool is_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_white_space(unsigned char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// Lowers A-Z only; every other byte, 0x80-0xFF included, stays as it is.
char lowered(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Reads up to block.size() bytes of `fd` into `block`. Returns the number
// read, or 0 at the end of the input or on an error, which ends the input.
std::size_t read_block(int fd, std::vector<char>& block) {
  for (;;) {
    ssize_t n = ::read(fd, block.data(), block.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}

// Writes all of `bytes` to `fd`. A failed write is not noticed: what could
// not be written is dropped.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// a, e, i, o, u and y in either case.
constexpr std::array<bool, 256> kVowels = [] {
  std::array<bool, 256> table{};
  for (char c : std::string_view("aeiouyAEIOUY")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

}  // namespace

void HyphenList::reset() {
  entries.assign(1, 0);
  cursor = 0;
}

void HyphenList::append(std::size_t position) {
  if (cursor < entries.size()) {
    entries[cursor] = position;
  } else {
    entries.push_back(position);
  }
  ++cursor;
}

void HyphenList::close() { append(0); }

void HyphenList::sort() {
  // Both stages append in descending order, so reversing puts the list in
  // ascending order in linear time; the full sort only guards that order.
  auto begin = entries.begin();
  auto end = begin + static_cast<std::ptrdiff_t>(cursor - 1);
  std::reverse(begin, end);
  if (!std::is_sorted(begin, end)) std::sort(begin, end);
}

std::span<const std::size_t> HyphenList::positions() const {
  auto terminator = std::find(entries.begin(), entries.end(), 0);
  return {entries.data(),
          static_cast<std::size_t>(terminator - entries.begin())};
}

bool is_vowel(unsigned char c) { return kVowels[c]; }

std::optional<Position> previous_vowel(std::string_view token,
                                       const WordSpan& span, Position p) {
  for (Position q = p - 1; q >= span.first; --q) {
    if (is_vowel(static_cast<unsigned char>(token[q]))) return q;
  }
  return std::nullopt;
}

void find_hyphens(std::string_view token, WordSpan& span, HyphenList& list) {
  list.reset();
  if (token.empty() || !is_letter(static_cast<unsigned char>(token[0]))) {
    return;
  }
  std::size_t run = 1;
  while (run < token.size() &&
         is_letter(static_cast<unsigned char>(token[run]))) {
    ++run;
  }
  span.first = 0;
  span.last = static_cast<Position>(run) - 1;
  span.stem_end = span.last;
  if (run < token.size()) return;  // a non-letter follows the letters
  if (span.last - span.first < 4) return;
  strip_suffixes(token, span, list);
  split_stem(token, span, list);
  list.close();
  if (list.entries[0] == 0) return;
  list.sort();
}

bool next_token(std::string_view line, std::size_t& scan,
                std::string_view& token) {
  while (scan < line.size() &&
         is_white_space(static_cast<unsigned char>(line[scan]))) {
    ++scan;
  }
  if (scan >= line.size()) return false;
  std::size_t start = scan;
  while (scan < line.size() &&
         !is_white_space(static_cast<unsigned char>(line[scan]))) {
    ++scan;
  }
  token = line.substr(start, scan - start);
  return true;
}

void hyphenate_token(std::string_view token, WordSpan& span, HyphenList& list,
                     std::string& out) {
  find_hyphens(token, span, list);
  std::span<const std::size_t> hyphens = list.positions();
  // The line's length is known in advance, so it is written in place.
  const std::size_t at = out.size();
  out.resize(at + token.size() + hyphens.size() + 1);
  char* o = out.data() + at;
  std::size_t next = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    *o++ = lowered(token[i]);
    if (next < hyphens.size() && hyphens[next] == i + 1) {
      *o++ = '-';
      ++next;
    }
  }
  *o = '\n';
}

int hyphenate_stream(int in_fd, int out_fd) {
  // The input is scanned block by block without collecting whole lines: a
  // token lying inside one block is handled where it lies, and only a token
  // that runs across the end of a block is copied, into `pending`. So the
  // memory used is bounded by the longest token, however long a line is.
  std::vector<char> block(kBlockSize);
  std::string pending;
  std::string out;
  WordSpan span;
  HyphenList list;
  bool skipping = false;  // after a zero byte, up to the next line feed
  auto flush_pending = [&] {
    if (pending.empty()) return;
    hyphenate_token(pending, span, list, out);
    pending.clear();
  };
  for (;;) {
    std::size_t n = read_block(in_fd, block);
    if (n == 0) break;
    const char* p = block.data();
    const char* end = p + n;
    while (p < end) {
      if (out.size() >= kBlockSize) {
        write_all(out_fd, out);
        out.clear();
      }
      if (skipping) {
        const void* feed =
            std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (feed == nullptr) break;
        p = static_cast<const char*>(feed) + 1;
        skipping = false;
        continue;
      }
      unsigned char c = static_cast<unsigned char>(*p);
      if (c == '\0' || is_white_space(c)) {
        flush_pending();
        skipping = (c == '\0');  // a zero byte ends its line
        ++p;
        continue;
      }
      const char* start = p;
      while (p < end && *p != '\0' &&
             !is_white_space(static_cast<unsigned char>(*p))) {
        ++p;
      }
      if (p == end) {  // the token may go on in the next block
        pending.append(start, p);
        break;
      }
      if (pending.empty()) {
        hyphenate_token(
            std::string_view(start, static_cast<std::size_t>(p - start)), span,
            list, out);
      } else {
        pending.append(start, p);
        flush_pending();
      }
    }
  }
  flush_pending();
  write_all(out_fd, out);
  return 0;
}
