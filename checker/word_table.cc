#include "word_table.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned char fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

// A heap copy of `word` with its terminating zero byte, or nullptr.
char* copy_word(const WordTable& table, std::string_view word) {
  void* block = table.allocate(word.size() + 1);
  if (block == nullptr) return nullptr;
  char* copy = static_cast<char*>(block);
  std::memcpy(copy, word.data(), word.size());
  copy[word.size()] = '\0';
  return copy;
}

std::string_view word_at(const WordTable& table, int slot) {
  return table.entries[static_cast<std::size_t>(slot)].word;
}

}  // namespace

WordTable::WordTable(int capacity, Allocator allocate_fn)
    : entries(static_cast<std::size_t>(capacity > 0 ? capacity : 0)),
      allocate(allocate_fn != nullptr ? allocate_fn : &std::malloc) {}

WordTable::~WordTable() {
  for (int slot = 0; slot < entry_count; ++slot) {
    std::free(entries[static_cast<std::size_t>(slot)].word);
  }
}

int compare_words(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int check_word(WordTable& table, const DictStream& dict_stream,
               std::string_view word) {
  if (find_unknown(table, word) == 1) return -1;

  // With no index at all, the whole dictionary is one block from its start.
  const int slot = find_block(table, word);
  std::uint64_t pos =
      slot >= 0 ? table.entries[static_cast<std::size_t>(slot)].offset : 0;

  // Reads forward from the block's start until the word is found or passed.
  // An offset at or past the end of `dict` reads nothing.
  const std::string_view bytes = dict_stream.bytes();
  std::string_view token;
  while (pos < bytes.size() && read_token(bytes, &pos, &token)) {
    const int r = compare_words(word, word_of_token(token));
    if (r == 0) return 1;
    if (r < 0) break;
  }
  add_unknown_word(table, word);
  return -1;
}

int add_index_entry(WordTable& table, std::string_view word,
                    std::uint64_t offset) {
  if (table.entry_count >= table.capacity()) return -1;
  char* copy = copy_word(table, word);
  if (copy == nullptr) return -1;
  WordEntry& entry = table.entries[static_cast<std::size_t>(table.entry_count)];
  entry.word = copy;
  entry.offset = offset;
  ++table.entry_count;
  ++table.index_count;
  return 1;
}

int find_unknown(const WordTable& table, std::string_view word) {
  for (int slot = table.index_count; slot < table.entry_count; ++slot) {
    if (compare_words(word, word_at(table, slot)) == 0) return 1;
  }
  return -1;
}

int find_block(const WordTable& table, std::string_view word) {
  return find_block_by(table.index_count, [&](int slot) {
    return compare_words(word, word_at(table, slot));
  });
}

void add_unknown_word(WordTable& table, std::string_view word) {
  if (table.entry_count >= table.capacity()) return;
  char* copy = copy_word(table, word);
  if (copy == nullptr) return;
  table.entries[static_cast<std::size_t>(table.entry_count)].word = copy;
  ++table.entry_count;
}
