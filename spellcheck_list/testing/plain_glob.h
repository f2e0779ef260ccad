// The plain model of glob_match (spellcheck_list/glob_match.h), the oracle
// of its tests and fuzzer: the rules written out as a recursion that tries
// every way a star may be matched, in time that may grow exponentially
// with the stars. Test-only: no program links it.
#ifndef SPELLCHECK_LIST_TESTING_PLAIN_GLOB_H_
#define SPELLCHECK_LIST_TESTING_PLAIN_GLOB_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plain_glob {

// The names of a path or pattern between its `/`s.
inline std::vector<std::string_view> split(std::string_view whole) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= whole.size(); ++i) {
    if (i == whole.size() || whole[i] == '/') {
      parts.push_back(whole.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

inline bool in_class_name(const std::string& name, unsigned char c) {
  const bool digit = c >= '0' && c <= '9';
  const bool upper = c >= 'A' && c <= 'Z';
  const bool lower = c >= 'a' && c <= 'z';
  if (name == "alnum") return digit || upper || lower;
  if (name == "alpha") return upper || lower;
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "cntrl") return c < 32 || c == 127;
  if (name == "digit") return digit;
  if (name == "graph") return c > 32 && c < 127;
  if (name == "lower") return lower;
  if (name == "print") return c >= 32 && c < 127;
  if (name == "punct") return c > 32 && c < 127 && !digit && !upper && !lower;
  if (name == "space") return c == ' ' || (c >= 9 && c <= 13);
  if (name == "upper") return upper;
  if (name == "xdigit") {
    return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }
  return false;
}

inline bool known_class_name(const std::string& name) {
  for (const char* known :
       {"alnum", "alpha", "blank", "cntrl", "digit", "graph", "lower", "print",
        "punct", "space", "upper", "xdigit"}) {
    if (name == known) return true;
  }
  return false;
}

// The element of `p` at `a` against the byte `c`: 1 matched, 0 not, -1
// the pattern is broken there; *length its bytes.
inline int element(std::string_view p, std::size_t a, unsigned char c,
                   std::size_t* length) {
  if (p[a] == '?') {
    *length = 1;
    return 1;
  }
  if (p[a] == '\\') {
    if (a + 1 >= p.size()) return -1;
    *length = 2;
    return static_cast<unsigned char>(p[a + 1]) == c ? 1 : 0;
  }
  if (p[a] != '[') {
    *length = 1;
    return static_cast<unsigned char>(p[a]) == c ? 1 : 0;
  }
  std::size_t i = a + 1;
  bool negated = false;
  if (i < p.size() && (p[i] == '!' || p[i] == '^')) {
    negated = true;
    ++i;
  }
  bool in = false;
  for (bool first = true;; first = false) {
    if (i >= p.size()) return -1;
    if (p[i] == ']' && !first) break;
    if (p.substr(i, 2) == "[:") {
      const std::size_t end = p.find(":]", i + 2);
      if (end == std::string_view::npos) return -1;
      const std::string name(p.substr(i + 2, end - i - 2));
      if (!known_class_name(name)) return -1;
      in = in || in_class_name(name, c);
      i = end + 2;
      continue;
    }
    std::size_t low_at = i;
    if (p[i] == '\\') {
      if (++i >= p.size()) return -1;
      low_at = i;
    }
    const auto low = static_cast<unsigned char>(p[low_at]);
    ++i;
    auto high = low;
    if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
      ++i;
      if (p[i] == '\\' && ++i >= p.size()) return -1;
      high = static_cast<unsigned char>(p[i]);
      ++i;
    }
    in = in || (c >= low && c <= high);
  }
  *length = i + 1 - a;
  return in != negated && c != '/' ? 1 : 0;
}

// Whether the name `t` from `b` matches the name pattern `p` from `a`.
inline bool name_matches(std::string_view p, std::size_t a, std::string_view t,
                         std::size_t b) {
  if (a == p.size()) return b == t.size();
  if (p[a] == '*') {
    while (a < p.size() && p[a] == '*') ++a;
    for (std::size_t k = b; k <= t.size(); ++k) {
      if (name_matches(p, a, t, k)) return true;
    }
    return false;
  }
  if (b == t.size()) return false;
  std::size_t length = 0;
  const int m = element(p, a, static_cast<unsigned char>(t[b]), &length);
  return m == 1 && name_matches(p, a + length, t, b + 1);
}

inline bool parts_match(const std::vector<std::string_view>& p, std::size_t i,
                        const std::vector<std::string_view>& t, std::size_t j) {
  if (i == p.size()) return j == t.size();
  if (p[i] == "**") {
    if (i + 1 == p.size()) return j < t.size();  // one or more at the end
    for (std::size_t k = j; k <= t.size(); ++k) {
      if (parts_match(p, i + 1, t, k)) return true;
    }
    return false;
  }
  return j < t.size() && name_matches(p[i], 0, t[j], 0) &&
         parts_match(p, i + 1, t, j + 1);
}

// Whether `path` matches `pattern`, as glob_match answers.
inline bool plain_glob_match(std::string_view pattern, std::string_view path) {
  return parts_match(split(pattern), 0, split(path), 0);
}

}  // namespace plain_glob

#endif  // SPELLCHECK_LIST_TESTING_PLAIN_GLOB_H_
