/*
 * Turns the lines of a settings file into an array of option strings, with the line number of each
 * kept beside it. Both ways in look for the top of the work tree and hand read_at the folder to
 * read from and the one that relative file names are joined to. read_at passes each line to take,
 * which copies it into one shared store, and makes the pointers into that store last.
 */
#include "spellcheck_list/config_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/line_pieces.h"
#include "base/view_parts.h"
#include "spellcheck_list/work_tree.h"

namespace {

// The options whose value names a file.
constexpr std::string_view kFileOptions[] = {"--dict=", "--accept="};

}  // namespace

ConfigFile::~ConfigFile() {
  std::free(path_);
  std::free(starts_);
  std::free(lines_);
  std::free(options_);
}

bool ConfigFile::take(const char* text, std::size_t size, std::uint64_t number,
                      const char* folder) {
  if (count_ == capacity_) {
    const std::size_t capacity = std::max<std::size_t>(2 * capacity_, 16);
    // Each pointer is saved as soon as its realloc succeeds, since the old block may be gone by
    // then; capacity_ rises only after both, so a failure between them leaves it true of both
    // arrays.
    auto* starts = static_cast<std::size_t*>(
        std::realloc(starts_, capacity * sizeof *starts_));
    if (starts == nullptr) return false;
    starts_ = starts;
    auto* lines = static_cast<std::uint64_t*>(
        std::realloc(lines_, capacity * sizeof *lines_));
    if (lines == nullptr) return false;
    lines_ = lines;
    capacity_ = capacity;
  }
  const std::string_view option(text, size);
  // An offset, not a pointer: a later append may move the store.
  starts_[count_] = store_.size();
  lines_[count_] = number;
  std::size_t head = 0;  // the bytes before the file's name
  for (const std::string_view prefix : kFileOptions) {
    if (option.substr(0, prefix.size()) == prefix) head = prefix.size();
  }
  // With folder `/w`, `--accept=words` has head 9 and is stored as `--accept=/w/words`;
  // `--accept=/words` and a bare `--accept=` are stored as written.
  const bool relative = head > 0 && folder != nullptr && head < option.size() &&
                        option[head] != '/';
  if (relative) {
    if (!store_.append(text, head) ||
        !store_.append(folder, std::strlen(folder)) || !store_.append("/", 1) ||
        !store_.append(text + head, size - head)) {
      return false;
    }
  } else if (!store_.append(text, size)) {
    return false;
  }
  // Takes the literal's own NUL, which ends the option as a C string.
  if (!store_.append("", 1)) return false;
  ++count_;
  return true;
}

int ConfigFile::read() {
  bool no_memory;
  char* top = find_work_tree_top(".", &no_memory);
  if (no_memory) return ENOMEM;
  // Files named in the settings are found from the top, unless that is
  // the current folder.
  char* here = realpath(".", nullptr);
  const char* folder =
      top != nullptr && (here == nullptr || std::strcmp(here, top) != 0)
          ? top
          : nullptr;
  std::free(here);
  const int error = read_at(top, folder);
  std::free(top);
  return error;
}

int ConfigFile::read_for(const char* folder) {
  bool no_memory;
  char* top = find_work_tree_top(folder, &no_memory);
  if (no_memory) return ENOMEM;
  // Names are joined to this folder even when it is the current one, unlike in read.
  const char* at = top != nullptr ? top : folder;
  const int error = read_at(at, at);
  std::free(top);
  return error;
}

int ConfigFile::read_at(const char* top, const char* folder) {
  if (top == nullptr) {
    path_ = static_cast<char*>(std::malloc(sizeof kConfigName));
    if (path_ != nullptr) std::memcpy(path_, kConfigName, sizeof kConfigName);
  } else {
    const std::size_t size = std::strlen(top);
    path_ = static_cast<char*>(std::malloc(size + sizeof kConfigName + 1));
    if (path_ != nullptr) {
      std::memcpy(path_, top, size);
      path_[size] = '/';
      std::memcpy(path_ + size + 1, kConfigName, sizeof kConfigName);
    }
  }
  int error = path_ == nullptr ? ENOMEM : 0;
  ByteBuffer bytes;
  if (error == 0) error = read_setting_file(AT_FDCWD, path_, true, &bytes);
  // A missing file counts as one without settings, not as a failure.
  if (error == ENOENT || error == ENOTDIR) error = 0;
  std::uint64_t number = 0;
  if (error == 0) {
    for_each_line_piece(bytes.view(), [&](std::string_view line, bool) {
      ++number;
      const std::size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string_view::npos || line[first] == '#') return true;
      line = view_part(line, first, line.find_last_not_of(" \t\r") + 1 - first);
      if (take(line.data(), line.size(), number, folder)) return true;
      error = ENOMEM;
      return false;
    });
  }
  // Options taken before the failure are dropped, so count_ does not cover entries that options_
  // lacks.
  if (error != 0) {
    count_ = 0;
    return error;
  }
  if (count_ > 0) {
    options_ = static_cast<char**>(std::malloc(count_ * sizeof *options_));
    if (options_ == nullptr) {
      count_ = 0;
      return ENOMEM;
    }
    // The store no longer grows: its bytes stay where they are.
    char* base = const_cast<char*>(store_.view().data());
    for (std::size_t i = 0; i < count_; ++i) options_[i] = base + starts_[i];
  }
  return 0;
}
