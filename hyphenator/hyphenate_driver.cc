#include "hyphenate_driver.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pair_tables.h"
#include "suffix_rules.h"

namespace {

// Input is read and output written in blocks of this many bytes.
constexpr std::size_t kBlockSize = 64 * 1024;

// Tokens longer than this are written through hyphenate_token and a string
// of their own; shorter ones straight into the output block.
constexpr std::size_t kShortToken = kShortWordLetters;
// Room kept free in the output block: a short token's line, its bytes, a
// hyphen after each and the line feed.
constexpr std::size_t kOutSlack = 2 * kShortToken + 1;

// Byte classes, one table lookup a byte for the scanners.
constexpr std::uint8_t kWhiteClass = 0x01;   // 0x09-0x0D and 0x20
constexpr std::uint8_t kZeroClass = 0x02;    // the zero byte
constexpr std::uint8_t kLetterClass = 0x04;  // A-Z and a-z
constexpr std::uint8_t kVowelClass = 0x08;   // aeiouy in either case
constexpr int kVowelShift = 3;
// A-Z. The bit is 'a' - 'A', so that adding a byte's class bit lowers it.
constexpr std::uint8_t kUpperClass = 0x20;
constexpr std::uint8_t kTokenEnd = kWhiteClass | kZeroClass;
static_assert(kUpperClass == 'a' - 'A');
static_assert(kVowelClass == 1 << kVowelShift);

constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> table{};
  table[0] = kZeroClass;
  for (int c = 0x09; c <= 0x0D; ++c)
    table[static_cast<std::size_t>(c)] = kWhiteClass;
  table[' '] = kWhiteClass;
  for (int c = 'a'; c <= 'z'; ++c) {
    table[static_cast<std::size_t>(c)] = kLetterClass;
    table[static_cast<std::size_t>(c - 'a' + 'A')] = kLetterClass | kUpperClass;
  }
  for (char c : std::string_view("aeiouyAEIOUY")) {
    table[static_cast<unsigned char>(c)] |= kVowelClass;
  }
  return table;
}();

std::uint8_t byte_class(char c) {
  return kByteClass[static_cast<unsigned char>(c)];
}

bool is_letter(unsigned char c) { return (kByteClass[c] & kLetterClass) != 0; }

bool is_white_space(unsigned char c) {
  return (kByteClass[c] & kWhiteClass) != 0;
}

// Lowers A-Z only; every other byte, 0x80-0xFF included, stays as it is.
char lowered(char c) {
  return static_cast<char>(c + (byte_class(c) & kUpperClass));
}

// Reads up to `size` bytes of `fd` into `block`. Returns the number read,
// or 0 at the end of the input or on an error, which ends the input.
std::size_t read_block(int fd, char* block, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, block, size);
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

// The output block: lines are written into it in place and it is handed to
// the output when it holds kBlockSize bytes or more. It always has
// kOutSlack bytes free when a token is begun.
struct OutputBlock {
  int fd;
  std::vector<char> bytes = std::vector<char>(kBlockSize + kOutSlack);
  std::size_t used = 0;

  void flush() {
    write_all(fd, std::string_view(bytes.data(), used));
    used = 0;
  }
};

// Writes the output line of `token` into `out`: the short word path for
// tokens of up to kShortToken bytes, hyphenate_token for longer ones.
void write_token(std::string_view token, OutputBlock& out, WordSpan& span,
                 HyphenList& list) {
  const std::size_t n = token.size();
  if (n > kShortToken) {
    out.flush();
    std::string line;
    hyphenate_token(token, span, list, line);
    write_all(out.fd, line);
    return;
  }
  char* o = out.bytes.data() + out.used;
  if (n < 5) {  // too short to be hyphenated
    for (std::size_t i = 0; i < n; ++i) o[i] = lowered(token[i]);
    o[n] = '\n';
    out.used += n + 1;
  } else {
    ShortWord word;
    const bool letters_only = prepare_short_word(token, word);
    const char* w = word.letters();
    const std::uint64_t hyphens = letters_only ? short_word_hyphens(word) : 0;
    if (hyphens == 0) {
      std::memcpy(o, w, n);
      o += n;
    } else {
      // Each byte, then a '-' that the next byte overwrites unless a hyphen
      // stands before it: bit i + 1 of the mask.
      std::uint64_t after = hyphens >> 1;
      for (std::size_t i = 0; i < n; ++i) {
        o[0] = w[i];
        o[1] = '-';
        o += 1 + (after & 1);
        after >>= 1;
      }
    }
    *o++ = '\n';
    out.used = static_cast<std::size_t>(o - out.bytes.data());
  }
  if (out.used >= kBlockSize) out.flush();
}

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

bool is_vowel(unsigned char c) { return (kByteClass[c] & kVowelClass) != 0; }

bool prepare_short_word(std::string_view token, ShortWord& word) {
  std::memset(word.bytes, 0, kShortWordPad);
  char* letters = word.bytes + kShortWordPad;
  unsigned all = kLetterClass;
  std::uint64_t vowels = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const std::uint8_t k = byte_class(token[i]);
    all &= k;
    letters[i] = static_cast<char>(token[i] + (k & kUpperClass));
    vowels |= std::uint64_t{(k >> kVowelShift) & 1u} << i;
  }
  word.last = static_cast<Position>(token.size()) - 1;
  word.vowels = vowels;
  return all != 0;
}

std::uint64_t short_word_hyphens(const ShortWord& word) {
  std::uint64_t hyphens = 0;
  split_short_stem(word, strip_short_suffixes(word, hyphens), hyphens);
  return hyphens;
}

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
  if (token.size() <= kShortWordLetters) {
    ShortWord word;
    prepare_short_word(token, word);
    std::uint64_t hyphens = 0;
    span.stem_end = strip_short_suffixes(word, hyphens);
    span.stem_end = split_short_stem(word, span.stem_end, hyphens);
    for (; hyphens != 0; hyphens &= hyphens - 1) {
      list.append(static_cast<std::size_t>(std::countr_zero(hyphens)));
    }
    list.close();  // appended ascending: nothing to sort
    return;
  }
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
  // A zero byte after the block's bytes stops both scanning loops there, so
  // they test for the block's end only when they stop.
  std::vector<char> block(kBlockSize + 1);
  std::string pending;
  OutputBlock out{out_fd};
  WordSpan span;
  HyphenList list;
  bool skipping = false;  // after a zero byte, up to the next line feed
  for (;;) {
    const std::size_t n = read_block(in_fd, block.data(), kBlockSize);
    if (n == 0) break;
    const char* p = block.data();
    const char* const end = p + n;
    block[n] = '\0';
    if (skipping) {
      const void* feed = std::memchr(p, '\n', n);
      if (feed == nullptr) continue;
      p = static_cast<const char*>(feed) + 1;
      skipping = false;
    } else if (!pending.empty()) {  // the rest of the token goes on here
      const char* q = p;
      while ((byte_class(*q) & kTokenEnd) == 0) ++q;
      pending.append(p, q);
      if (q == end) continue;
      write_token(pending, out, span, list);
      pending.clear();
      p = q;
    }
    for (;;) {
      while ((byte_class(*p) & kWhiteClass) != 0) ++p;
      if (*p == '\0') {
        if (p == end) break;
        // A zero byte ends its line.
        const void* feed =
            std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (feed == nullptr) {
          skipping = true;
          break;
        }
        p = static_cast<const char*>(feed) + 1;
        continue;
      }
      const char* start = p;
      while ((byte_class(*p) & kTokenEnd) == 0) ++p;
      if (p == end) {  // the token may go on in the next block
        pending.assign(start, p);
        break;
      }
      write_token(std::string_view(start, static_cast<std::size_t>(p - start)),
                  out, span, list);
    }
  }
  if (!pending.empty()) write_token(pending, out, span, list);
  out.flush();
  return 0;
}
