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
// Room kept free in the output block: a short token's line (its bytes, a
// hyphen after each and the line feed) and the up to 15 bytes that
// copy_pieces writes beyond it.
constexpr std::size_t kOutSlack = 2 * kShortToken + 1 + 15;
// Bytes after the input block's bytes: the zero byte that stops the
// scanners and room for reading the last token eight bytes at a time.
constexpr std::size_t kInSlack = 8;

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

// Eight bytes at a time: byte j of a group is bits 8j to 8j + 7 of a
// 64-bit number, whatever the machine's byte order. Every operation below
// is exact for all 256 byte values: no sum carries out of its byte.
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;

constexpr std::uint64_t swap_bytes(std::uint64_t x) {
  std::uint64_t y = 0;
  for (int j = 0; j < 8; ++j) y = (y << 8) | ((x >> (8 * j)) & 0xFF);
  return y;
}

std::uint64_t load_group(const char* bytes) {
  std::uint64_t x;
  std::memcpy(&x, bytes, sizeof x);
  if (std::endian::native == std::endian::big) x = swap_bytes(x);
  return x;
}

void store_group(char* bytes, std::uint64_t x) {
  if (std::endian::native == std::endian::big) x = swap_bytes(x);
  std::memcpy(bytes, &x, sizeof x);
}

// The high bit of each byte of x from lo to hi (lo >= 1, hi <= 0x7F).
constexpr std::uint64_t bytes_in_range(std::uint64_t x, unsigned lo,
                                       unsigned hi) {
  const std::uint64_t low = x & kLowBits;
  const std::uint64_t at_least_lo = low + kEachByte * (0x80 - lo);
  const std::uint64_t above_hi = low + kEachByte * (0x7F - hi);
  return at_least_lo & ~above_hi & ~x & kHighBits;
}

// The high bit of each byte of x that is not equal to c (c <= 0x7F), for
// the bytes below 0x80.
constexpr std::uint64_t bytes_not(std::uint64_t low, unsigned c) {
  return (low ^ (kEachByte * c)) + kLowBits;
}

// The high bits of the bytes of a group gathered into bits 0 to 7.
constexpr unsigned gather_high_bits(std::uint64_t high) {
  return static_cast<unsigned>(((high >> 7) * 0x0102040810204080) >> 56);
}

static_assert(gather_high_bits(0x8000000000000080) == 0x81);
static_assert(gather_high_bits(kHighBits) == 0xFF);
static_assert(bytes_in_range(0x5B5A41403F7A6180, 'A', 'Z') ==
              0x0080800000000000);

// Lowers, classes and stores one group of `count` bytes (1 to 8) of a token
// at offset `at` of word.bytes after the pad; the bytes after `count` in
// the group are ignored. Returns the bytes that are not letters, as high
// bits; adds the vowels to word.vowels.
std::uint64_t prepare_group(std::uint64_t x, std::size_t count, std::size_t at,
                            ShortWord& word) {
  const std::uint64_t lowered = x | (bytes_in_range(x, 'A', 'Z') >> 2);
  const std::uint64_t letters = bytes_in_range(lowered, 'a', 'z');
  const std::uint64_t low = lowered & kLowBits;
  const std::uint64_t other = bytes_not(low, 'a') & bytes_not(low, 'e') &
                              bytes_not(low, 'i') & bytes_not(low, 'o') &
                              bytes_not(low, 'u') & bytes_not(low, 'y');
  const std::uint64_t in_token =
      count == 8 ? kHighBits
                 : kHighBits & ((std::uint64_t{1} << (8 * count)) - 1);
  store_group(word.bytes + kShortWordPad + at, lowered);
  word.vowels |= std::uint64_t{gather_high_bits(~other & letters & in_token)}
                 << at;
  return ~letters & in_token;
}

// prepare_short_word for a token after which at least 7 bytes may be
// read: each group is loaded whole.
bool prepare_readable_word(const char* token, std::size_t size,
                           ShortWord& word) {
  std::memset(word.bytes, 0, kShortWordPad);
  word.vowels = 0;
  word.last = static_cast<Position>(size) - 1;
  std::uint64_t others = 0;
  std::size_t at = 0;
  for (; at < size; at += 8) {
    others |= prepare_group(load_group(token + at),
                            std::min<std::size_t>(8, size - at), at, word);
  }
  std::memset(word.bytes + kShortWordPad + at, 0, kShortWordSlack);
  return others == 0;
}

// Copies `count` bytes from `from` to `to`, sixteen at once and then eight
// at a time, reading and writing up to 15 bytes beyond them. Most pieces
// between hyphens take the first step only.
void copy_pieces(char* to, const char* from, std::size_t count) {
  std::uint64_t first;
  std::uint64_t second;
  std::memcpy(&first, from, 8);
  std::memcpy(&second, from + 8, 8);
  std::memcpy(to, &first, 8);
  std::memcpy(to + 8, &second, 8);
  for (std::size_t i = 16; i < count; i += 8) {
    std::memcpy(&first, from + i, 8);
    std::memcpy(to + i, &first, 8);
  }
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
// tokens of up to kShortToken bytes, hyphenate_token for longer ones. When
// `readable`, at least 7 bytes after the token may be read.
void write_token(std::string_view token, bool readable, OutputBlock& out,
                 WordSpan& span, HyphenList& list) {
  const std::size_t n = token.size();
  if (n > kShortToken) {
    out.flush();
    std::string line;
    hyphenate_token(token, span, list, line);
    write_all(out.fd, line);
    return;
  }
  ShortWord word;
  const bool letters_only = readable
                                ? prepare_readable_word(token.data(), n, word)
                                : prepare_short_word(token, word);
  std::uint64_t hyphens = letters_only && n >= 5 ? short_word_hyphens(word) : 0;
  // The lowered token in pieces between its hyphens.
  const char* w = word.letters();
  char* o = out.bytes.data() + out.used;
  std::size_t from = 0;
  for (; hyphens != 0; hyphens &= hyphens - 1) {
    const std::size_t to = static_cast<std::size_t>(std::countr_zero(hyphens));
    copy_pieces(o, w + from, to - from);
    o += to - from;
    *o++ = '-';
    from = to;
  }
  copy_pieces(o, w + from, n - from);
  o += n - from;
  *o++ = '\n';
  out.used = static_cast<std::size_t>(o - out.bytes.data());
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
  word.vowels = 0;
  word.last = static_cast<Position>(token.size()) - 1;
  std::uint64_t others = 0;
  std::size_t at = 0;
  for (; at < token.size(); at += 8) {
    const std::size_t count = std::min<std::size_t>(8, token.size() - at);
    std::uint64_t x;
    if (count == 8) {
      x = load_group(token.data() + at);
    } else {  // the last bytes of the token only
      char group[8] = {};
      std::memcpy(group, token.data() + at, count);
      x = load_group(group);
    }
    others |= prepare_group(x, count, at, word);
  }
  std::memset(word.bytes + kShortWordPad + at, 0, kShortWordSlack);
  return others == 0;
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
    ShortWord word = {};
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
  std::vector<char> block(kBlockSize + kInSlack);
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
      write_token(pending, false, out, span, list);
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
                  true, out, span, list);
    }
  }
  if (!pending.empty()) write_token(pending, false, out, span, list);
  out.flush();
  return 0;
}
