// Replacing a file, or making it, so that it is never seen half-written
// and no temporary file outlives the run: the new contents are written to
// a file made unnamed in the file's directory (O_TMPFILE) and given the
// name once complete, or, where the file system makes no unnamed files,
// under a temporary name beside it that the signals which end a run
// (SIGHUP, SIGINT, SIGQUIT, SIGTERM) remove before they take effect.
// One replacement at a time in a process.
#ifndef BASE_FILE_REPLACEMENT_H_
#define BASE_FILE_REPLACEMENT_H_

#include <sys/stat.h>

#include "base/status.h"

// A new file being written to take the name `path`.
struct FileReplacement {
  int fd = -1;                 // open for writing
  const char* path = nullptr;  // the name it takes; outlives the replacement
  bool unnamed = false;        // O_TMPFILE: nameless until complete
  bool replaces = false;       // a file of that name is replaced
  // The replaced file's owner was given to the new file (always true
  // when it is the process's own, or when nothing is replaced).
  bool owner_kept = true;
};

// Makes the new file for `path` in its directory. `old`, when not null, is
// the stat of the file it replaces: the new file gets its mode and, where
// the process may give it, its owner (owner_kept says whether it could).
// A file that replaces nothing gets what a file simply created gets.
// Fails when no file can be made beside `path`.
Status open_file_replacement(const char* path, const struct stat* old,
                             FileReplacement* replacement);

// Completes the replacement and closes the new file: with `write_error` 0,
// all of it reaches the disk and then takes the name, atomically;
// otherwise, or when that fails, nothing of it is left behind. Fails with
// what kept the file from taking the name (write_error when it is not 0).
// REQUIRES: replacement->fd is open.
Status finish_file_replacement(FileReplacement* replacement, int write_error);

#endif  // BASE_FILE_REPLACEMENT_H_
