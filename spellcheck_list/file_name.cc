/*
 * Joins two strings into one malloc block, measuring both first so that the block fits exactly.
 */
#include "spellcheck_list/file_name.h"

#include <cstdlib>
#include <cstring>

char* name_with_suffix(const char* name, const char* suffix) {
  const std::size_t length = std::strlen(name);
  const std::size_t suffix_length = std::strlen(suffix);
  char* joined = static_cast<char*>(std::malloc(length + suffix_length + 1));
  if (joined == nullptr) return nullptr;
  std::memcpy(joined, name, length);
  // The extra byte brings the suffix's terminator along.
  std::memcpy(joined + length, suffix, suffix_length + 1);
  return joined;
}
