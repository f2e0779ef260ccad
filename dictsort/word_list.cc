#include "dictsort/word_list.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "checker/checker_words.h"

// The sort copies words into its buffer and back; those copies must not be
// able to fail.
static_assert(std::is_trivially_copyable_v<ListWord>);

namespace {

bool sorts_before(const ListWord& a, const ListWord& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  return compare_words(a.key(), b.key()) < 0;
}

}  // namespace

bool make_list_word(std::string_view token, ListWord* word) {
  if (token.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::string_view key = word_of_token(token);
  word->prefix = order_key(key);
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
