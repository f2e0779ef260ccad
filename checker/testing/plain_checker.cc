/*
 * Answers lookups by plain scans over one table and the raw dictionary bytes. check_word tries the
 * unknown words first, then reads the dictionary forward from the index entry that find_block
 * picks, and stores a miss in the same table, so later table contents depend on earlier calls.
 * Index entries must all go in before the first unknown word, because both share one vector split
 * at index_count. same_slots compares that table with the engine's; the sampling, index-file and
 * word-cutting functions need no table.
 */
#include "checker/testing/plain_checker.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "checker/checker_limits.h"

namespace plain {

namespace {

// NUL is not white space here, so a token can contain one; the code that reads tokens cuts them
// there.
bool is_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Going through unsigned char makes bytes from 0x80 up sort after ASCII, whether or not plain char
// is signed.
unsigned char fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 0x20) : u;
}

// The block goes back at once because the copy itself lives in a std::string; asking only lets
// table.memory refuse it.
bool may_copy(const Table& table, std::size_t size) {
  void* block = table.memory.take(size);
  if (block == nullptr) return false;
  table.memory.give_back(block);
  return true;
}

}  // namespace

int compare_words(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  }
  // With equal common bytes the shorter word sorts first: "car" before "Cart".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int add_index_entry(Table& table, std::string_view word, std::uint64_t offset) {
  // The second test refuses an index entry once an unknown word is stored, which would otherwise
  // push that entry past the index region.
  if (table.entry_count() >= table.capacity ||
      table.entry_count() != table.index_count) {
    return -1;
  }
  if (!may_copy(table, word.size() + 1)) return -1;
  table.words.emplace_back(word);
  table.offsets.push_back(offset);
  ++table.index_count;
  return 1;
}

int find_unknown(const Table& table, std::string_view word) {
  // Starts behind the index entries: a match there would mean a known word, not an unknown one.
  for (int slot = table.index_count; slot < table.entry_count(); ++slot) {
    if (compare_words(word, table.words[static_cast<std::size_t>(slot)]) == 0) {
      return 1;
    }
  }
  return -1;
}

int find_block(const Table& table, std::string_view word) {
  return find_block_by(table.index_count, [&](int slot) {
    return compare_words(word, table.words[static_cast<std::size_t>(slot)]);
  });
}

void add_unknown_word(Table& table, std::string_view word) {
  // A full table drops the word silently; check_word still answers -1, and the next lookup reads
  // the dictionary again.
  if (table.entry_count() >= table.capacity) return;
  if (!may_copy(table, word.size() + 1)) return;
  table.words.emplace_back(word);
}

int check_word(Table& table, std::string_view dict, std::string_view word) {
  if (find_unknown(table, word) == 1) return -1;
  // With no index at all, the whole dictionary is one block from its start.
  const int slot = find_block(table, word);
  std::uint64_t pos =
      slot >= 0 ? table.offsets[static_cast<std::size_t>(slot)] : 0;
  // Reads forward from the block's start until the word is found or passed.
  // An offset at or past the end of `dict` reads nothing.
  while (pos < dict.size()) {
    while (pos < dict.size() && is_space(dict[pos])) ++pos;
    if (pos == dict.size()) break;
    const std::size_t start = pos;
    while (pos < dict.size() && !is_space(dict[pos])) ++pos;
    std::string_view token = dict.substr(start, pos - start);
    // Without a NUL, find gives npos and substr keeps the whole token.
    token = token.substr(0, token.find('\0'));
    const int r = compare_words(word, token);
    if (r == 0) return 1;
    // Relies on ascending tokens: a word standing behind a larger one is reported unknown.
    if (r < 0) break;
  }
  add_unknown_word(table, word);
  return -1;
}

bool same_slots(const WordTable& engine, const Table& model, std::string* why) {
  if (engine.index_count() != model.index_count ||
      engine.entry_count() != model.entry_count()) {
    *why = "counts " + std::to_string(engine.index_count()) + "/" +
           std::to_string(engine.entry_count()) + " against " +
           std::to_string(model.index_count) + "/" +
           std::to_string(model.entry_count());
    return false;
  }
  for (int slot = 0; slot < model.entry_count(); ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    // The strlen test also requires the engine's copy to end in a zero exactly at its stored
    // length.
    if (engine.word(slot) != model.words[s] ||
        std::strlen(engine.entry(slot).word) != engine.entry(slot).length) {
      *why = "word of slot " + std::to_string(slot);
      return false;
    }
    // Unknown words have no element in model.offsets, so only index slots may be looked up there.
    if (slot < model.index_count &&
        engine.entry(slot).offset != model.offsets[s]) {
      *why = "offset of slot " + std::to_string(slot);
      return false;
    }
  }
  return true;
}

std::vector<IndexLine> sample_index(std::string_view dict, int interval) {
  std::vector<IndexLine> lines;
  std::size_t pos = 0;
  long count = 0;
  for (;;) {
    // Taken before the white space is skipped: "a bb" with interval 1 gives offsets 0 and 1, not 0
    // and 2.
    const std::size_t offset = pos;
    while (pos < dict.size() && is_space(dict[pos])) ++pos;
    if (pos == dict.size()) return lines;
    const std::size_t start = pos;
    while (pos < dict.size() && !is_space(dict[pos])) ++pos;
    ++count;
    // Interval 1 needs its own test, as count % 1 is never 1. Interval 3 takes words 1, 4, 7; 0
    // takes none and must not reach the division.
    if (interval == 1 || (interval != 0 && count % interval == 1)) {
      std::string word(dict.substr(start, pos - start));
      word.resize(std::strlen(word.c_str()));
      lines.push_back({word, offset});
    }
  }
}

std::string index_file(const std::vector<IndexLine>& lines) {
  std::string file;
  char hex[32];
  for (const IndexLine& line : lines) {
    std::snprintf(hex, sizeof hex, " %llx\n",
                  static_cast<unsigned long long>(line.offset));
    // The empty word (a token that begins with a NUL byte) as a NUL byte.
    file += line.word.empty() ? std::string(1, '\0') : line.word;
    file += hex;
  }
  return file;
}

bool index_matches(std::string_view dict, std::string_view dictdx,
                   std::size_t max_lines) {
  std::size_t first = 0;
  while (first < dict.size() && is_space(dict[first])) ++first;
  const bool dict_has_word = first < dict.size();
  std::size_t pos = 0;
  std::uint64_t offset = 0;
  std::uint64_t previous = 0;
  std::size_t lines = 0;
  while (lines < max_lines) {
    while (pos < dictdx.size() && is_space(dictdx[pos])) ++pos;
    if (pos == dictdx.size()) break;
    const std::size_t start = pos;
    while (pos < dictdx.size() && !is_space(dictdx[pos])) ++pos;
    if (pos - start > dict.size()) return false;
    std::string word(dictdx.substr(start, pos - start));
    word.resize(std::strlen(word.c_str()));
    while (pos < dictdx.size() && is_space(dictdx[pos])) ++pos;
    bool any = false;
    std::uint64_t value = 0;
    // Line ends count as plain white space, so after a word without a number the next word's
    // leading hex digits are taken: "foo", then "bar 10", reads 0xba and leaves "r" as the next
    // word.
    for (; pos < dictdx.size(); ++pos) {
      const char c = dictdx[pos];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) break;
      any = true;
      // Sticks at the largest value instead of wrapping round to a small offset that could pass
      // the checks below.
      value = value > (~std::uint64_t{0} >> 4)
                  ? ~std::uint64_t{0}
                  : value * 16 + static_cast<std::uint64_t>(digit);
    }
    if (any) offset = value;
    // The line against `dict`.
    if (lines == 0 ? offset > first : offset < previous) return false;
    previous = offset;
    ++lines;
    // Must come before the next test, which reads dict[offset].
    if (offset >= dict.size()) return false;
    // Rejects an offset inside a word: in "ab cd" 0, 2 and 3 pass, 1 and 4 do not.
    if (offset > 0 && !is_space(dict[offset - 1]) && !is_space(dict[offset])) {
      return false;
    }
    std::size_t at = offset;
    while (at < dict.size() && is_space(dict[at])) ++at;
    const std::size_t word_start = at;
    while (at < dict.size() && !is_space(dict[at])) ++at;
    std::string found(dict.substr(word_start, at - word_start));
    found.resize(std::strlen(found.c_str()));
    // (An empty word names a token that begins with a NUL byte.)
    if (at == word_start || compare_words(found, word) != 0) return false;
  }
  return lines > 0 || !dict_has_word;
}

int is_word_char(unsigned char c) { return is_word_byte(c) ? 1 : -1; }

int find_word(const char* piece, int* scan, int* word_start) {
  int pos = *scan;
  while (!is_word_byte(static_cast<unsigned char>(piece[pos]))) {
    // The terminating zero is no word byte, so this loop sees it here and the one below stops at
    // it too. *word_start is left untouched when no word is found.
    if (piece[pos] == '\0') {
      *scan = pos;
      return 0;
    }
    ++pos;
  }
  *word_start = pos;
  const int start = pos;
  while (is_word_byte(static_cast<unsigned char>(piece[pos]))) ++pos;
  *scan = pos;
  return pos - start;
}

int next_word(const char* piece, int* scan, char* word, int* word_start) {
  const int len = plain::find_word(piece, scan, word_start);
  if (len == 0) return 0;
  // `word` needs room for kMaxWord + 1 bytes. A longer run is cut in the copy only: the full
  // length returned reveals it, and *scan is already past the whole run.
  const int kept = len < kMaxWord ? len : kMaxWord;
  std::memcpy(word, piece + *word_start, static_cast<std::size_t>(kept));
  word[kept] = '\0';
  return len;
}

}  // namespace plain
