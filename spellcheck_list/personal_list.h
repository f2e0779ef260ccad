// Saving the personal list of accepted words (~/.spellcheck-words, or the
// file of -p), as the pipe protocol's `#` asks. The words are added to the
// file as it stands when saved: its lines, comments included, are kept as
// they are, and each word added that it lacks follows, one a line. The
// file is never left half written: the new contents go to a temporary file
// beside it that is renamed over it. A symbolic link is followed, so that
// the list it points to is the one that changes.
#ifndef SPELLCHECK_LIST_PERSONAL_LIST_H_
#define SPELLCHECK_LIST_PERSONAL_LIST_H_

#include <cstddef>

#include "spellcheck_list/accepted_words.h"

// Adds to the list file `path` the words of `words` from the `first`-th
// (in the order accepted, from 0) on that the file does not hold. Returns
// 0, or the errno of what failed (the file then stays as it was).
int save_personal_list(const char* path, const AcceptedWords& words,
                       std::size_t first);

#endif  // SPELLCHECK_LIST_PERSONAL_LIST_H_
