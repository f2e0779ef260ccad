// The files below a directory, found as grep -r finds them: the entries of
// each directory in the byte order of their names, symbolic links not
// followed, only regular files read, and a file with a zero byte in its
// first 8 KiB left out as binary. What else is left out the visitor says
// (walk_filter.h).
#ifndef SPELLCHECK_LIST_FILE_WALK_H_
#define SPELLCHECK_LIST_FILE_WALK_H_

#include <cstddef>

// What a walk does with what it finds.
struct WalkVisitor {
  // A text file: its path (the directory's path, "/", the names below it;
  // without the directory's part when it is nullptr) and a descriptor open
  // for reading at its start, which the walk closes afterwards.
  void (*file)(void* context, const char* path, int fd);
  // A file or directory below that could not be read, and errno.
  void (*trouble)(void* context, const char* path, int error);
  // Whether the walk should stop (a failed write).
  bool (*stop)(void* context);
  // Whether the entry `name` of the directory entered last, shown as
  // `path`, is read (a file) or walked (a directory); nullptr: every one.
  bool (*wanted)(void* context, const char* name, const char* path,
                 bool directory) = nullptr;
  // A directory entered, open as `dir_fd` for the call, with its name
  // (nullptr for the one walked) and path; and, in the same order inward
  // out, each left. nullptr: nothing is told.
  void (*enter)(void* context, int dir_fd, const char* name,
                const char* path) = nullptr;
  void (*leave)(void* context) = nullptr;
  void* context;
};

// The bytes at the start of a file that are looked at for a zero byte.
inline constexpr std::size_t kBinaryProbeBytes = 8 * 1024;

// Walks the directory `dir` (nullptr: the current directory, its files
// named without a "./"), which is read whatever its name.
void walk_directory(const char* dir, const WalkVisitor& visitor);

#endif  // SPELLCHECK_LIST_FILE_WALK_H_
