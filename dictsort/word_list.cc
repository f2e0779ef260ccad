#include "dictsort/word_list.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>

#include "checker/checker_words.h"

// The sort copies words into its buffer and back; those copies must not be
// able to fail.
static_assert(std::is_trivially_copyable_v<ListWord>);

namespace {

// The rank of every byte value in the order of compare_words on words of
// one byte: bytes that compare equal (a letter and its capital) share a
// rank. compare_words compares words byte by byte, a word before its
// longer continuations, so these ranks, taken position by position, order
// words as compare_words does for as far as they reach.
struct ByteRanks {
  std::array<std::uint8_t, 256> rank{};

  ByteRanks() {
    std::array<char, 256> bytes;
    for (int c = 0; c < 256; ++c) bytes[c] = static_cast<char>(c);
    std::stable_sort(bytes.begin(), bytes.end(), [](char a, char b) {
      return compare_words({&a, 1}, {&b, 1}) < 0;
    });
    int r = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i > 0 && compare_words({&bytes[i - 1], 1}, {&bytes[i], 1}) != 0) ++r;
      rank[static_cast<unsigned char>(bytes[i])] = static_cast<std::uint8_t>(r);
    }
  }
};

const ByteRanks& byte_ranks() {
  static const ByteRanks ranks;
  return ranks;
}

std::uint64_t prefix_of(std::string_view key) {
  const ByteRanks& ranks = byte_ranks();
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix <<= 8;
    if (i < key.size()) {
      prefix |= ranks.rank[static_cast<unsigned char>(key[i])] + 1u;
    }
  }
  return prefix;
}

bool sorts_before(const ListWord& a, const ListWord& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  return compare_words(a.key(), b.key()) < 0;
}

}  // namespace

bool make_list_word(std::string_view token, ListWord* word) {
  if (token.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::string_view key = word_of_token(token);
  word->prefix = prefix_of(key);
  word->data = token.data();
  word->size = static_cast<std::uint32_t>(token.size());
  word->key_size = static_cast<std::uint32_t>(key.size());
  return true;
}

std::size_t sort_words(ListWord* words, std::size_t count, bool unique) {
  // std::stable_sort asks for its buffer with the non-throwing operator
  // new, halving the request until it is granted, and falls back to an
  // in-place merge sort when none is; ListWord copies cannot throw.
  std::stable_sort(words, words + count, sorts_before);
  if (!unique) return count;
  // After a stable sort the first of a run of equal words is the one that
  // came first in the input.
  ListWord* last = std::unique(words, words + count,
                               [](const ListWord& a, const ListWord& b) {
                                 return compare_words(a.key(), b.key()) == 0;
                               });
  return static_cast<std::size_t>(last - words);
}
