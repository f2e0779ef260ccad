/*
 * Builds the path of a dictionary's cache file from the environment, its device and its inode,
 * making the cache folders on the way.
 */
#include "spellcheck_list/index_cache.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Makes the folder `path` unless it is there.
bool make_folder(const char* path) {
  // EEXIST also comes for a plain file of that name, so stat decides; it follows links, so a link
  // to a folder will do.
  if (mkdir(path, 0700) == 0 || errno == EEXIST) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
  }
  return false;
}

}  // namespace

char* index_cache_path(dev_t device, ino_t inode) {
  return cache_file_path(device, inode, ".dictdx");
}

char* cache_file_path(dev_t device, ino_t inode, const char* suffix) {
  const char* base = std::getenv("XDG_CACHE_HOME");
  const char* below = "";
  // The XDG rule: a relative XDG_CACHE_HOME is ignored.
  if (base == nullptr || base[0] != '/') {
    base = std::getenv("HOME");
    below = "/.cache";
    if (base == nullptr || base[0] == '\0') return nullptr;
  }
  // The 96 bytes cover `/spelltools/` (12), two numbers of up to 20 digits, the dash and the final
  // null.
  const std::size_t size =
      std::strlen(base) + std::strlen(below) + std::strlen(suffix) + 96;
  char* path = static_cast<char*>(std::malloc(size));
  if (path == nullptr) return nullptr;
  std::snprintf(path, size, "%s%s", base, below);
  // mkdir makes one level only, so this folder must come before the one inside it.
  if (!make_folder(path)) {
    std::free(path);
    return nullptr;
  }
  std::snprintf(path, size, "%s%s/spelltools", base, below);
  if (!make_folder(path)) {
    std::free(path);
    return nullptr;
  }
  std::snprintf(path, size, "%s%s/spelltools/%llu-%llu%s", base, below,
                static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode), suffix);
  return path;
}
