#include "spellcheck_list/work_tree.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "base/byte_reader.h"
#include "base/line_pieces.h"
#include "base/view_parts.h"

namespace {

// A descriptor closed on destruction.
class HeldFd {
 public:
  explicit HeldFd(int fd) : fd_(fd) {}
  ~HeldFd() {
    if (fd_ >= 0) close(fd_);
  }
  HeldFd(const HeldFd&) = delete;
  HeldFd& operator=(const HeldFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int open_folder(int dir_fd, const char* name) {
  return open_retrying(dir_fd, name, O_RDONLY | O_CLOEXEC | O_DIRECTORY);
}

// A copy of `text` with a zero byte behind it, from malloc; nullptr when
// memory is short.
char* copy_text(std::string_view text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// The text without the blanks and line ends around it.
std::string_view trimmed(std::string_view text) {
  const char* blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return view_part(text, first, text.find_last_not_of(blanks) + 1 - first);
}

// The folder that a `.git` file names ("gitdir: PATH", relative to the
// top), open; -1 when it names none.
int open_named_repository(int top_fd) {
  ByteBuffer bytes;
  if (read_setting_file(top_fd, ".git", true, &bytes) != 0) return -1;
  std::string_view text = trimmed(bytes.view());
  constexpr std::string_view kGitdir = "gitdir:";
  if (text.substr(0, kGitdir.size()) != kGitdir) return -1;
  char* path = copy_text(trimmed(view_from(text, kGitdir.size())));
  if (path == nullptr) return -1;
  const int fd = open_folder(top_fd, path);
  std::free(path);
  return fd;
}

// The repository's common folder, where info/exclude is, for the
// repository folder open as `git_fd`: the one its `commondir` names
// (relative to it), else itself. Returns a new descriptor, or -1.
int open_common_folder(int git_fd) {
  ByteBuffer bytes;
  if (read_setting_file(git_fd, "commondir", true, &bytes) != 0) {
    return open_folder(git_fd, ".");
  }
  char* path = copy_text(trimmed(bytes.view()));
  if (path == nullptr) return -1;
  const int fd = open_folder(git_fd, path);
  std::free(path);
  return fd;
}

// Reads a value of git's configuration from `value`, the text after `=`:
// quotes taken off, escapes read, a comment after `#` or `;` outside
// quotes and the blanks at the end left out. False when memory is short.
bool read_config_value(std::string_view value, ByteBuffer* out) {
  out->clear();
  bool quoted = false;
  std::size_t kept = 0;  // the bytes of *out before the trailing blanks
  value = trimmed(value);
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '"') {
      quoted = !quoted;
      kept = out->size();
      continue;
    }
    if (!quoted && (c == '#' || c == ';')) break;
    if (c == '\\' && i + 1 < value.size()) {
      c = value[++i];
      if (c == 'n') c = '\n';
      if (c == 't') c = '\t';
      if (c == 'b') c = '\b';
      if (!out->append(&c, 1)) return false;
      kept = out->size();
      continue;
    }
    if (!out->append(&c, 1)) return false;
    if (quoted || (c != ' ' && c != '\t')) kept = out->size();
  }
  // The blanks before a comment are no part of the value.
  ByteBuffer cut;
  if (!cut.append(out->view().data(), kept)) return false;
  out->clear();
  return out->append(cut.view().data(), cut.size());
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
    if (x != y) return false;
  }
  return true;
}

// Sets *value to core.excludesFile of the configuration text `text` when
// it sets it (the last setting counts). False when memory is short.
bool find_excludes_setting(std::string_view text, ByteBuffer* value,
                           bool* found) {
  bool in_core = false;
  return for_each_line_piece(text, [&](std::string_view piece, bool) {
    std::string_view line = trimmed(piece);
    if (line.empty() || line[0] == '#' || line[0] == ';') return true;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      const std::string_view section = trimmed(
          view_part(line, 1,
                    close == std::string_view::npos ? std::string_view::npos
                                                    : close - 1));
      in_core = same_name_ignoring_case(section, "core");
      line = close == std::string_view::npos
                 ? std::string_view()
                 : trimmed(view_from(line, close + 1));
      if (line.empty()) return true;
    }
    if (!in_core) return true;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return true;
    if (!same_name_ignoring_case(trimmed(line.substr(0, equals)),
                                 "excludesfile")) {
      return true;
    }
    if (!read_config_value(view_from(line, equals + 1), value)) return false;
    *found = true;
    return true;
  });
}

// `dir` "/" `name` from malloc, or nullptr.
char* joined(std::string_view dir, std::string_view name) {
  char* path = static_cast<char*>(std::malloc(dir.size() + name.size() + 2));
  if (path == nullptr) return nullptr;
  std::memcpy(path, dir.data(), dir.size());
  path[dir.size()] = '/';
  std::memcpy(path + dir.size() + 1, name.data(), name.size());
  path[dir.size() + 1 + name.size()] = '\0';
  return path;
}

}  // namespace

int read_setting_file(int dir_fd, const char* name, bool follow,
                      ByteBuffer* bytes) {
  const int fd = open_retrying(
      dir_fd, name,
      O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return errno == ELOOP ? ENOENT : errno;
  const HeldFd held(fd);
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  bytes->clear();
  return read_all(fd, bytes, static_cast<std::size_t>(kMaxSettingBytes)).code();
}

bool is_work_tree_top(int dir_fd) {
  struct stat st;
  return fstatat(dir_fd, ".git", &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode));
}

char* find_work_tree_top(const char* dir, bool* no_memory) {
  *no_memory = false;
  char* path = realpath(dir, nullptr);
  if (path == nullptr) {
    *no_memory = errno == ENOMEM;
    return nullptr;
  }
  for (std::size_t size = std::strlen(path);;) {
    const HeldFd fd(open_folder(AT_FDCWD, size == 0 ? "/" : path));
    if (fd.get() >= 0 && is_work_tree_top(fd.get())) {
      if (size == 0) std::memcpy(path, "/", 2);
      return path;
    }
    if (size == 0) break;
    while (size > 0 && path[size - 1] != '/') --size;
    if (size > 0) --size;  // the `/` before the last name
    path[size] = '\0';
  }
  std::free(path);
  return nullptr;
}

int read_info_exclude(int top_fd, ByteBuffer* bytes) {
  bytes->clear();
  struct stat st;
  if (fstatat(top_fd, ".git", &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  int error;
  if (S_ISDIR(st.st_mode)) {
    error = read_setting_file(top_fd, ".git/info/exclude", true, bytes);
  } else {
    const HeldFd git(open_named_repository(top_fd));
    if (git.get() < 0) return 0;
    const HeldFd common(open_common_folder(git.get()));
    if (common.get() < 0) return 0;
    error = read_setting_file(common.get(), "info/exclude", true, bytes);
  }
  return error == ENOENT || error == ENOTDIR ? 0 : error;
}

char* global_excludes_path(bool* no_memory) {
  *no_memory = false;
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const bool has_home = home != nullptr && *home != '\0';
  // The folder of git's own files under the XDG rules.
  char* config_dir = nullptr;
  if (xdg != nullptr && *xdg != '\0') {
    config_dir = joined(xdg, "git");
  } else if (has_home) {
    config_dir = joined(home, ".config/git");
  } else {
    return nullptr;
  }
  if (config_dir == nullptr) {
    *no_memory = true;
    return nullptr;
  }
  ByteBuffer value;
  bool found = false;
  bool memory = true;
  ByteBuffer text;
  char* xdg_config = joined(config_dir, "config");
  char* home_config = has_home ? joined(home, ".gitconfig") : nullptr;
  for (const char* config : {xdg_config, home_config}) {
    if (config == nullptr) continue;
    if (read_setting_file(AT_FDCWD, config, true, &text) == 0) {
      memory = memory && find_excludes_setting(text.view(), &value, &found);
    }
  }
  std::free(xdg_config);
  std::free(home_config);
  char* path = nullptr;
  if (!memory) {
    *no_memory = true;
  } else if (found && !value.view().empty()) {
    const std::string_view setting = value.view();
    // `~/` at the start stands for the home folder, as git reads paths.
    if (setting.substr(0, 2) == "~/" && has_home) {
      path = joined(home, view_from(setting, 2));
    } else {
      path = copy_text(setting);
    }
    *no_memory = path == nullptr;
  } else {
    path = joined(config_dir, "ignore");
    *no_memory = path == nullptr;
  }
  std::free(config_dir);
  return path;
}
