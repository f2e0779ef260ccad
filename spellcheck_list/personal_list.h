// Saving the personal list of accepted words (~/.spellcheck-words, or the
// file of -p), as the pipe protocol's `#` asks. The words are added to the
// file as it stands when saved: its lines, comments included, are kept as
// they are, and each word added that it lacks follows, one a line.
//
// Sessions that save the same list at once lose nothing: the save holds an
// advisory lock (flock) on the list while it reads the list as it then is,
// adds its words and writes the result. The file is never seen half
// written: the new contents take its name once complete (see
// base/file_replacement.h), with its mode and owner. Where that cannot be
// (the new file could not be given the owner, the directory may not be
// written, or the list has other hard links, which a new file would leave
// behind), the words are appended to the list itself under the lock, and
// cut off again when the write fails. A symbolic link is followed, so that
// the list it points to is the one that changes.
#ifndef SPELLCHECK_LIST_PERSONAL_LIST_H_
#define SPELLCHECK_LIST_PERSONAL_LIST_H_

#include <errno.h>

#include <cstddef>

#include "base/status.h"
#include "spellcheck_list/accepted_words.h"

// The code of save_personal_list's failure when another program held the
// list's lock for longer than kPersonalListLockWaitMs: nothing was written.
inline constexpr int kPersonalListLocked = EWOULDBLOCK;
inline constexpr int kPersonalListLockWaitMs = 5000;

// Adds to the list file `path` the words of `words` from the `first`-th
// (in the order accepted, from 0) on that the file does not hold. A list
// that no one may write (no write bit in its mode) is left as it is, even
// by root (EACCES). Fails with what failed (the file then stays as it
// was).
Status save_personal_list(const char* path, const AcceptedWords& words,
                          std::size_t first);

#endif  // SPELLCHECK_LIST_PERSONAL_LIST_H_
