// The growth of the hyphenator's reused arrays, which grow to the longest
// token seen and never shrink.
#ifndef HYPHENATOR_GROW_ARRAY_H_
#define HYPHENATOR_GROW_ARRAY_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Grows `*p` to hold `count` items, keeping what it holds; the capacity at
// least doubles and starts at 64 items. Returns false, with `*p` unchanged,
// when memory runs short.
template <typename T>
bool grow_array(T** p, std::size_t* capacity, std::size_t count) {
  if (count <= *capacity) return true;
  std::size_t want = *capacity < 64 ? 64 : *capacity;
  while (want < count) {
    if (want > SIZE_MAX / 2 / sizeof(T)) {
      want = count;
      break;
    }
    want *= 2;
  }
  if (want > SIZE_MAX / sizeof(T)) return false;
  void* grown = std::realloc(*p, want * sizeof(T));
  if (grown == nullptr) return false;
  *p = static_cast<T*>(grown);
  *capacity = want;
  return true;
}

#endif  // HYPHENATOR_GROW_ARRAY_H_
