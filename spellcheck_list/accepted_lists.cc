/*
 * Fills an AcceptedWords from the lists named in the options, the personal list, a folder's own
 * list and a code word list kept beside the dictionary. The loaders hand it a path or an open
 * descriptor together with tell_skipped_line, which it calls back for lines it does not take. The
 * code word list is only registered here, so trouble in reading it is asked for separately,
 * through tell_code_words_trouble. How much a failure matters depends on the source: a missing
 * personal, folder or code word list is no error, while a list named in the options must load.
 */
#include "spellcheck_list/accepted_lists.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/byte_reader.h"
#include "base/status.h"
#include "spellcheck_list/list_report.h"

namespace {

// Where the lines of a list of accepted words that are skipped are told.
struct ListMessages {
  std::FILE* err;
  const char* path;
};

// `context` must point to a ListMessages that outlives the load; a null `err` in it silences the
// message.
void tell_skipped_line(void* context, std::uint64_t line, std::string_view text,
                       AcceptedWords::LineProblem problem) {
  const auto* where = static_cast<const ListMessages*>(context);
  if (where->err == nullptr) return;
  std::fprintf(where->err, "%s: %s:%llu: %s: ", message_name(), where->path,
               static_cast<unsigned long long>(line),
               problem == AcceptedWords::LineProblem::kNotAWord
                   ? "not a word"
                   : "longer than any word looked up");
  // Written by length, since a string_view need not end in a zero byte, and cut so that a huge
  // line cannot flood the output.
  std::fwrite(text.data(), 1,
              std::min(text.size(), AcceptedWords::kMaxShownLine), where->err);
  std::fputc('\n', where->err);
}

}  // namespace

// Returns whether the run can go on, not whether the list was loaded.
bool load_accepted_list(const char* path, bool personal, bool quiet,
                        AcceptedWords* accepted, std::FILE* err) {
  // The personal list is a file that `#` writes back: a FIFO or a socket
  // in its place is told and left out, never waited on.
  struct stat st;
  if (personal && stat(path, &st) == 0 &&
      (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    if (!quiet) {
      std::fprintf(err, "%s: %s: not a regular file\n", message_name(), path);
    }
    return true;
  }
  ListMessages where{quiet ? nullptr : err, path};
  const int error = accepted->load(path, tell_skipped_line, &where).code();
  if (error == 0) return true;
  if (personal && (error == ENOENT || error == ENOTDIR)) return true;
  // With EACCES, a personal list is left out and told unless `quiet`, while a named list is told
  // even then and returns false. ENOMEM gives false for both.
  const bool left_out = personal && error != ENOMEM;
  if (!left_out || !quiet) report(err, path, error);
  return left_out;
}

// A missing list gives an OK status with `*present` false. `*present` turns true before the load,
// so it stays true when reading fails.
Status load_folder_list(int dir_fd, const char* name, const char* shown,
                        AcceptedWords* accepted, std::FILE* err,
                        bool* present) {
  *present = false;
  // O_NONBLOCK lets the open of a FIFO return without a writer, so that the type check below is
  // reached.
  int fd = open_retrying(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Status();
    const Status failed = Status::from_errno();
    report(err, shown, failed.code());
    return failed;
  }
  struct stat st;
  Status status = fstat(fd, &st) != 0 ? Status::from_errno() : Status();
  // A FIFO or a device in its place would stall or flood the walk.
  if (status.ok() && !S_ISREG(st.st_mode)) {
    status = Status::failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  if (status.ok()) {
    *present = true;
    ListMessages where{err, shown};
    status = accepted->load(read_fd, &fd, tell_skipped_line, &where);
  }
  close(fd);
  if (!status.ok()) report(err, shown, status.code());
  return status;
}

bool load_accepted_words(const ListOptions& options, AcceptedWords* accepted,
                         std::FILE* err) {
  for (int i = 0; i < options.accept_count; ++i) {
    if (!load_accepted_list(options.accept_lists[i], false, options.pipe,
                            accepted, err)) {
      return false;
    }
  }
  return true;
}

// The caller frees the result. A null result with `*no_memory` false means there is no personal
// list to use; `strict` drops only the one under HOME.
char* personal_list_path(const ListOptions& options, bool* no_memory) {
  *no_memory = false;
  const char* home = std::getenv("HOME");
  const bool in_home = options.personal == nullptr;
  if (in_home && (options.strict || home == nullptr || *home == '\0')) {
    return nullptr;
  }
  static constexpr char kPersonal[] = ".spellcheck-words";
  const char* dir = in_home ? home : "";
  const char* name = in_home ? kPersonal : options.personal;
  const std::size_t dir_length = std::strlen(dir);
  // An empty `dir` counts as having its slash, so a path from the options stays as given. HOME
  // "/home/u" takes 7 + 17 + 2 = 26 bytes, for the added slash and the final zero.
  const bool slash = dir_length == 0 || dir[dir_length - 1] == '/';
  const std::size_t name_length = std::strlen(name);
  char* path = static_cast<char*>(std::malloc(dir_length + name_length + 2));
  if (path == nullptr) {
    *no_memory = true;
    return nullptr;
  }
  std::memcpy(path, dir, dir_length);
  if (!slash) path[dir_length] = '/';
  std::memcpy(path + dir_length + (slash ? 0 : 1), name, name_length + 1);
  return path;
}

bool load_code_words(const char* dict_path, AcceptedWords* words,
                     std::FILE* err) {
  static constexpr char kCodeWords[] = "code.words";
  const char* slash = std::strrchr(dict_path, '/');
  // Keeps the slash: "/usr/d/dict" gives 7 and so "/usr/d/code.words"; a bare "dict" gives 0 and a
  // path in the working directory.
  const std::size_t dir_length =
      slash == nullptr ? 0 : static_cast<std::size_t>(slash - dict_path) + 1;
  char* path = static_cast<char*>(std::malloc(dir_length + sizeof kCodeWords));
  bool kept = path != nullptr;
  if (kept) {
    std::memcpy(path, dict_path, dir_length);
    std::memcpy(path + dir_length, kCodeWords, sizeof kCodeWords);
    // Read when a word of code is first asked for: most texts of prose
    // never ask, and the run starts without reading them.
    kept = words->load_when_asked(path).ok();
    std::free(path);
  }
  if (!kept) std::fprintf(err, "%s: memory exhausted\n", message_name());
  return kept;
}

// Returns true only when it has written a message.
bool tell_code_words_trouble(const AcceptedWords& words, std::FILE* err) {
  const int error = words.deferred_status().code();
  if (error == 0 || error == ENOENT || error == ENOTDIR) return false;
  report(err, words.deferred_path(), error);
  return true;
}
