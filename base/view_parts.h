// Parts of a std::string_view taken without std::string_view::substr,
// whose check of the position throws std::out_of_range and so pulls the
// C++ runtime library into programs built without exceptions. A position
// past the end gives an empty part.
#ifndef BASE_VIEW_PARTS_H_
#define BASE_VIEW_PARTS_H_

#include <cstddef>
#include <string_view>

// The bytes of `text` from `start` to its end.
inline std::string_view view_from(std::string_view text, std::size_t start) {
  if (start >= text.size()) return {};
  return {text.data() + start, text.size() - start};
}

// At most `size` bytes of `text` from `start`.
inline std::string_view view_part(std::string_view text, std::size_t start,
                                  std::size_t size) {
  const std::string_view rest = view_from(text, start);
  return {rest.data(), size < rest.size() ? size : rest.size()};
}

#endif  // BASE_VIEW_PARTS_H_
