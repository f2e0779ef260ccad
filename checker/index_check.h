// The rule that an index file must keep to be used: each of its lines names
// the `dict` word found at its offset, one line after the other (see
// load_index).
#ifndef CHECKER_INDEX_CHECK_H_
#define CHECKER_INDEX_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/dict_tokens.h"

// Whether each line of an index names the `dict` word at its offset (see
// load_index), one line after the other.
class IndexCheck {
 public:
  explicit IndexCheck(DictBytes& dict) : dict_(dict) {
    std::uint64_t pos = 0;
    DictToken token;
    has_word_ = next_token(dict_, &pos, &token);
    first_start_ = token.start;
  }
  IndexCheck(const IndexCheck&) = delete;
  IndexCheck& operator=(const IndexCheck&) = delete;

  bool dict_has_word() const { return has_word_; }
  std::uint64_t dict_size() const { return dict_.size(); }

  // Whether the line of `word` (up to a NUL byte) and `offset` can stand
  // after the lines checked before it: the first names the first word,
  // and no offset is smaller than the one before.
  // `readable` bytes may be read from word.data() on.
  bool line(std::string_view word, std::size_t readable, std::uint64_t offset) {
    const bool first = lines_ == 0;
    ++lines_;
    if (first ? offset > first_start_ : offset < previous_) return false;
    previous_ = offset;
    return names_word_at(dict_, offset, word, readable);
  }
  std::int64_t lines() const { return lines_; }

 private:
  DictBytes& dict_;
  bool has_word_ = false;
  std::uint64_t first_start_ = 0;
  std::uint64_t previous_ = 0;
  std::int64_t lines_ = 0;
};

#endif  // CHECKER_INDEX_CHECK_H_
