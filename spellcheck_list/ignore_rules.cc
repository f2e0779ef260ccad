/*
 * Turns the lines of an ignore file into patterns and judges paths by them. add_text hands each
 * line to add_line, which turns the marks around a pattern into flags and appends the bare bytes
 * to one shared buffer. Patterns hold offsets into that buffer, not pointers, so they stay right
 * when it grows. judge goes from the newest pattern back, so a text added later outweighs an
 * earlier one.
 */
#include "spellcheck_list/ignore_rules.h"

#include <algorithm>
#include <cstdlib>

#include "base/line_pieces.h"
#include "base/view_parts.h"
#include "spellcheck_list/glob_match.h"

IgnoreRules::~IgnoreRules() { std::free(patterns_); }

bool IgnoreRules::add_text(std::string_view text) {
  // A byte order mark in front of the first line is no part of it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return for_each_line_piece(
      text, [&](std::string_view line, bool) { return add_line(line); });
}

bool IgnoreRules::add_line(std::string_view line) {
  if (line.empty() || line[0] == '#') return true;
  // A line that ends in CR LF ends before the CR.
  if (line.back() == '\r') line.remove_suffix(1);
  // The blanks at the end go, but for one escaped by a `\`.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      kept = i + 1;
    } else if (line[i] != ' ') {
      kept = i + 1;
    }
  }
  line = line.substr(0, kept);
  Pattern pattern{0, 0, false, false, false};
  if (!line.empty() && line[0] == '!') {
    pattern.negated = true;
    line.remove_prefix(1);
  }
  // Taken off before the search for a `/` below, so that `build/` stays unanchored and matches at
  // every level.
  if (!line.empty() && line.back() == '/') {
    pattern.folder_only = true;
    line.remove_suffix(1);
  }
  if (line.find('/') != std::string_view::npos) {
    pattern.anchored = true;
    if (line[0] == '/') line.remove_prefix(1);
  }
  if (line.empty()) return true;
  if (text_.size() > UINT32_MAX - line.size()) return false;
  if (count_ == capacity_) {
    const std::size_t capacity = std::max<std::size_t>(2 * capacity_, 16);
    auto* patterns = static_cast<Pattern*>(
        std::realloc(patterns_, capacity * sizeof *patterns_));
    if (patterns == nullptr) return false;
    patterns_ = patterns;
    capacity_ = capacity;
  }
  pattern.start = static_cast<std::uint32_t>(text_.size());
  pattern.length = static_cast<std::uint32_t>(line.size());
  if (!text_.append(line.data(), line.size())) return false;
  // Counted only once its bytes are stored, so a failed append leaves no broken pattern.
  patterns_[count_++] = pattern;
  return true;
}

IgnoreRules::Verdict IgnoreRules::judge(std::string_view path,
                                        bool folder) const {
  // Without a `/`, rfind gives npos, and npos + 1 wraps to 0: the name is the whole path.
  const std::string_view name = view_from(path, path.rfind('/') + 1);
  const std::string_view text = text_.view();
  for (std::size_t i = count_; i-- > 0;) {
    const Pattern& p = patterns_[i];
    if (p.folder_only && !folder) continue;
    const std::string_view pattern = view_part(text, p.start, p.length);
    if (glob_match(pattern, p.anchored ? path : name)) {
      return p.negated ? kKept : kIgnored;
    }
  }
  return kNoMatch;
}
