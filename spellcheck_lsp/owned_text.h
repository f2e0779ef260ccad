// Text the server keeps beyond the message it came in: a copy in a block
// from malloc, ended by a zero byte, so that memory short is a null to
// handle rather than a throw.
#ifndef SPELLCHECK_LSP_OWNED_TEXT_H_
#define SPELLCHECK_LSP_OWNED_TEXT_H_

#include <cstdlib>
#include <cstring>
#include <string_view>

// A copy of `text` ended by a zero byte, or null when memory is short.
inline char* copy_string(std::string_view text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

#endif  // SPELLCHECK_LSP_OWNED_TEXT_H_
