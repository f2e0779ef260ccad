// Writing the index file `dictdx` so that it is never left half-written
// and nothing else is written in its place: the file is made unnamed in
// the index's directory (O_TMPFILE) and given its name once complete, or
// made under a temporary name beside it that a signal which ends the run
// removes, or, where no file can be made beside it, written in place.
// The format of a line is written by write_index_line alone.
#ifndef CHECKER_INDEX_WRITER_H_
#define CHECKER_INDEX_WRITER_H_

#include <cstdint>
#include <string_view>

#include "base/fd_writer.h"
#include "base/file_replacement.h"
#include "base/status.h"

// Why an index file was not written where no errno says it.
enum class IndexRefusal {
  kErrno,           // the status's errno says why
  kSymbolicLink,    // its name is a symbolic link, never written through
  kNotRegularFile,  // its name is a pipe, a device or the like
};

// How the index file is being written.
enum class TargetKind {
  kReplacement,  // a new file beside it that takes its name once complete
  kInPlace,      // the index file itself, emptied
};

// Where the index file is being written.
struct IndexTarget {
  int fd = -1;
  TargetKind kind = TargetKind::kInPlace;
  const char* path = nullptr;   // the index file's name
  bool existed = false;         // an index file of that name was there
  FileReplacement replacement;  // with kReplacement
};

// Opens where the index file `path` is written. Nothing of that name is
// ever written through: a symbolic link (dangling or not), a directory or
// a file that is not regular is refused, and so is an existing index file
// that could not be opened for writing; a file that replaces an existing
// one gets its mode and, where the process may give it, its owner. Fails
// when there is nowhere to write; *refusal then says why where the
// status's errno does not, and is kErrno otherwise.
Status open_index_target(const char* path, IndexTarget* target,
                         IndexRefusal* refusal);

// Completes the index file: all of it reaches the disk before it takes the
// index file's name. With `keep` false (what was read cannot be trusted)
// or after a failed write, no part of it is left behind. Fails with the
// error that kept it from being written. REQUIRES: target->fd is open.
Status close_index_target(IndexTarget* target, FdWriter* writer, bool keep);

// Writes the index line of `word` at `offset` to `out`: the word, a blank,
// the offset in lower-case hexadecimal and a line feed. The one writer of
// the format.
void write_index_line(std::string_view word, std::uint64_t offset,
                      FdWriter* out);

#endif  // CHECKER_INDEX_WRITER_H_
