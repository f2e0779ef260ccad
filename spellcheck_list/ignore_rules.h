// The patterns of one of git's ignore files (a .gitignore, the work tree's
// info/exclude, the global excludes file), read as git reads them: one
// pattern a line (a CR before its line feed no part of it); blank lines
// and lines beginning with `#` skipped; blanks at the end of a line
// dropped unless the last is escaped with `\`; `!` first for a pattern that
// takes a file back; `/` last for one that matches folders only; a pattern with
// a `/` before its end matched against the path below the file's folder (a `/`
// first only anchors it), any other against the last name at every level; the
// wildcards of glob_match.h. Of the patterns that match a path, the last
// decides.
#ifndef SPELLCHECK_LIST_IGNORE_RULES_H_
#define SPELLCHECK_LIST_IGNORE_RULES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/byte_buffer.h"

class IgnoreRules {
 public:
  IgnoreRules() = default;
  ~IgnoreRules();
  IgnoreRules(const IgnoreRules&) = delete;
  IgnoreRules& operator=(const IgnoreRules&) = delete;

  // Adds the patterns of the file's text; false when memory is short
  // (those taken before stay).
  bool add_text(std::string_view text);

  enum Verdict {
    kNoMatch,  // no pattern matches
    kIgnored,
    kKept,  // the last pattern that matches is a negation
  };
  // What the patterns say of `path` (relative to the file's folder, its
  // names separated by `/`), a folder when `folder`.
  Verdict judge(std::string_view path, bool folder) const;

  bool empty() const { return count_ == 0; }

 private:
  struct Pattern {
    std::uint32_t start;  // in text_
    std::uint32_t length;
    bool negated;
    bool folder_only;
    bool anchored;  // matched against the whole path, not the last name
  };
  bool add_line(std::string_view line);

  ByteBuffer text_;  // the patterns' bytes, one after another
  Pattern* patterns_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};

#endif  // SPELLCHECK_LIST_IGNORE_RULES_H_
