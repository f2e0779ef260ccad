// Matching of a path against a wildcard pattern as git matches the
// patterns of its ignore files, which --exclude, --include, --exclude-dir
// and the name patterns of --mode use too: `?` is one byte and `*` any
// run of bytes, neither of them a `/`; `[...]` is one byte of a class
// (ranges `a-z`, `[:alpha:]` and the other classes of <ctype.h>, `!` or
// `^` first for the bytes outside it), never a `/`; `\` takes the next
// byte literally. A path component that is `**` alone stands for any
// number of components: none or more in front of a `/` (`**/a`, `a/**/b`),
// one or more at the end (`a/**`, everything inside `a`). Other runs of
// stars are single stars.
#ifndef SPELLCHECK_LIST_GLOB_MATCH_H_
#define SPELLCHECK_LIST_GLOB_MATCH_H_

#include <string_view>

// Whether `path` as a whole matches `pattern`. The time is bounded by the
// product of the two lengths, whatever the pattern.
bool glob_match(std::string_view pattern, std::string_view path);

#endif  // SPELLCHECK_LIST_GLOB_MATCH_H_
