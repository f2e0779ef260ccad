#include "spellcheck_list/glob_match.h"

#include <cstddef>
#include <cstring>

#include "base/view_parts.h"

namespace {

// What one element of a component's pattern (a byte, `?`, an escape, a
// class) makes of one byte of the path.
struct ElementMatch {
  bool matched;
  std::size_t length;  // the element's bytes in the pattern
  bool valid;          // false: a class without its `]`, an unknown name
};

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_letter(unsigned char c) { return (c | 32) >= 'a' && (c | 32) <= 'z'; }

// Whether `c` is in the class `[:name:]`; *known false for a name that is
// none of <ctype.h>'s (in the C locale).
bool in_named_class(std::string_view name, unsigned char c, bool* known) {
  *known = true;
  if (name == "alnum") return is_digit(c) || is_letter(c);
  if (name == "alpha") return is_letter(c);
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "cntrl") return c < 32 || c == 127;
  if (name == "digit") return is_digit(c);
  if (name == "graph") return c > 32 && c < 127;
  if (name == "lower") return c >= 'a' && c <= 'z';
  if (name == "print") return c >= 32 && c < 127;
  if (name == "punct") {
    return c > 32 && c < 127 && !is_digit(c) && !is_letter(c);
  }
  if (name == "space") return c == ' ' || (c >= '\t' && c <= '\r');
  if (name == "upper") return c >= 'A' && c <= 'Z';
  if (name == "xdigit")
    return is_digit(c) || ((c | 32) >= 'a' && (c | 32) <= 'f');
  *known = false;
  return false;
}

// The class that begins at pattern[at] (a `[`) against the byte `c`.
ElementMatch match_class(std::string_view pattern, std::size_t at,
                         unsigned char c) {
  std::size_t i = at + 1;
  const std::size_t n = pattern.size();
  bool negated = false;
  if (i < n && (pattern[i] == '!' || pattern[i] == '^')) {
    negated = true;
    ++i;
  }
  bool matched = false;
  bool first = true;
  for (;;) {
    if (i >= n) return {false, 0, false};
    unsigned char low = static_cast<unsigned char>(pattern[i]);
    if (low == ']' && !first) break;
    first = false;
    if (low == '[' && i + 1 < n && pattern[i + 1] == ':') {
      const std::size_t end = pattern.find(":]", i + 2);
      if (end == std::string_view::npos) return {false, 0, false};
      const std::string_view name = view_part(pattern, i + 2, end - i - 2);
      bool known;
      if (in_named_class(name, c, &known)) matched = true;
      if (!known) return {false, 0, false};
      i = end + 2;
      continue;
    }
    if (low == '\\') {
      if (++i >= n) return {false, 0, false};
      low = static_cast<unsigned char>(pattern[i]);
    }
    ++i;
    unsigned char high = low;
    if (i + 1 < n && pattern[i] == '-' && pattern[i + 1] != ']') {
      ++i;
      if (pattern[i] == '\\' && ++i >= n) return {false, 0, false};
      high = static_cast<unsigned char>(pattern[i]);
      ++i;
    }
    if (c >= low && c <= high) matched = true;
  }
  // A class never matches the separator of components.
  return {matched != negated && c != '/', i + 1 - at, true};
}

ElementMatch match_element(std::string_view pattern, std::size_t at,
                           unsigned char c) {
  switch (pattern[at]) {
    case '?':
      return {true, 1, true};
    case '[':
      return match_class(pattern, at, c);
    case '\\':
      if (at + 1 >= pattern.size()) return {false, 0, false};
      return {static_cast<unsigned char>(pattern[at + 1]) == c, 2, true};
    default:
      return {static_cast<unsigned char>(pattern[at]) == c, 1, true};
  }
}

// Whether the component `text` (no `/`) matches the component pattern
// `pattern`. Only the last star is ever moved on: what lies between two
// stars is matched at its first place, which leaves the most to the rest,
// so the time stays within the product of the lengths.
bool match_component(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;  // the pattern after it
  std::size_t star_text = 0;
  for (;;) {
    if (p < pattern.size() && pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      star = p;
      star_text = t;
      continue;
    }
    if (t == text.size() && p == pattern.size()) return true;
    if (t < text.size() && p < pattern.size()) {
      const ElementMatch m =
          match_element(pattern, p, static_cast<unsigned char>(text[t]));
      if (!m.valid) return false;
      if (m.matched) {
        p += m.length;
        ++t;
        continue;
      }
    }
    if (star == std::string_view::npos || star_text >= text.size()) {
      return false;
    }
    t = ++star_text;
    p = star;
  }
}

// The components of a path or pattern, split at `/`.
class Components {
 public:
  explicit Components(std::string_view whole) : whole_(whole) {}
  // The component that begins at `start`, and where the next begins
  // (whole_.size() + 1 past the last).
  std::string_view at(std::size_t start, std::size_t* next) const {
    std::size_t end = whole_.find('/', start);
    if (end == std::string_view::npos) end = whole_.size();
    *next = end + 1;
    return view_part(whole_, start, end - start);
  }
  bool ended(std::size_t start) const { return start > whole_.size(); }

 private:
  std::string_view whole_;
};

}  // namespace

// The components are matched as match_component matches bytes, with a
// component `**` as the star: only the last `**` passed is moved on.
bool glob_match(std::string_view pattern, std::string_view path) {
  const Components pattern_parts(pattern);
  const Components path_parts(path);
  std::size_t p = 0;
  std::size_t t = 0;
  bool starred = false;
  std::size_t star = 0;  // the pattern after the last `**`
  std::size_t star_text = 0;
  for (;;) {
    bool advance = false;
    if (!pattern_parts.ended(p)) {
      std::size_t p_next;
      const std::string_view part = pattern_parts.at(p, &p_next);
      if (part == "**") {
        if (pattern_parts.ended(p_next)) {
          // At the end: one or more components, whatever they are.
          if (!path_parts.ended(t)) return true;
        } else {
          starred = true;
          star = p_next;
          star_text = t;
          p = p_next;
          continue;
        }
      } else if (!path_parts.ended(t)) {
        std::size_t t_next;
        const std::string_view text = path_parts.at(t, &t_next);
        if (match_component(part, text)) {
          p = p_next;
          t = t_next;
          advance = true;
        }
      }
    } else if (path_parts.ended(t)) {
      return true;
    }
    if (advance) continue;
    if (!starred || path_parts.ended(star_text)) return false;
    std::size_t skipped_next;
    path_parts.at(star_text, &skipped_next);
    star_text = skipped_next;
    t = star_text;
    p = star;
  }
}
