// A word list held in memory for sorting: each input is read whole, in large
// blocks, and its words are views into those bytes, so that a sort moves only
// small fixed-size records and never copies a word.
//
// A word is a run of bytes other than white space (0x09-0x0D and 0x20), as
// the checker reads its dictionary. A NUL byte inside a word ends the word
// as the checker stores and compares it, so the order is decided by the
// bytes before the first NUL; the bytes after it are still part of the word
// and are written out unchanged.
#ifndef DICTSORT_WORD_LIST_H_
#define DICTSORT_WORD_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "checker/dict_tokens.h"

// Longest word that the checker's dictionary format admits: the longest
// word that the checker looks up.
inline constexpr std::size_t kMaxDictWord = kMaxWord;

// One word of the list: a view into the bytes of its input.
struct ListWord {
  // The key's order key (order_key: its first 8 bytes folded, zeros past
  // its end; a key holds no NUL byte). Two words whose prefixes differ
  // compare as their prefixes do, so that most comparisons of a sort never
  // touch the words' bytes.
  std::uint64_t prefix = 0;
  const char* data = nullptr;
  std::uint32_t size = 0;      // all bytes of the word
  std::uint32_t key_size = 0;  // the bytes before its first NUL, if any

  std::string_view text() const { return {data, size}; }
  // The part of the word that decides its place in the order.
  std::string_view key() const { return {data, key_size}; }
};

// Calls on_word(token, line) for every white-space-delimited word of
// `bytes`, in order, until it returns false; `line` is the number of the
// line that holds the word, counting line feeds from 1.
// The words are read as the checker reads its dictionary.
template <typename OnWord>
void for_each_word(std::string_view bytes, OnWord&& on_word) {
  DictBytes dict;
  dict.view(bytes);
  std::uint64_t line_feeds = 0;
  std::uint64_t pos = 0;
  DictToken token;
  while (next_token(dict, &pos, &token, &line_feeds)) {
    const std::string_view whole =
        bytes.substr(static_cast<std::size_t>(token.start),
                     static_cast<std::size_t>(token.end - token.start));
    if (!on_word(whole, line_feeds + 1)) return;
  }
}

// A ListWord for `token`. Returns false when the token is too long for the
// record (4 GiB or more).
bool make_list_word(std::string_view token, ListWord* word);

// Sorts words[0..count) stably in the checker's order of their keys; with
// `unique`, keeps only the first (in input order) of the words whose keys
// compare equal, at the front. Returns the number of words kept. Allocates
// nothing that can fail the sort: the merge buffer is taken without
// throwing, as large as memory allows (up to count / 2 words), and without
// one the sort merges in place, more slowly.
std::size_t sort_words(ListWord* words, std::size_t count, bool unique);

#endif  // DICTSORT_WORD_LIST_H_
