// A part of a string_view without substr's check, which would throw and
// link the C++ runtime library in.
#ifndef SPELLCHECK_LIST_STRING_PART_H_
#define SPELLCHECK_LIST_STRING_PART_H_

#include <cstddef>
#include <string_view>

// The bytes of `text` from `pos` on, at most `n` of them.
// REQUIRES: pos <= text.size().
inline std::string_view part_of(std::string_view text, std::size_t pos,
                                std::size_t n = std::string_view::npos) {
  const std::size_t left = text.size() - pos;
  return std::string_view(text.data() + pos, n < left ? n : left);
}

#endif  // SPELLCHECK_LIST_STRING_PART_H_
