/*
 * Allocates the key array and frees it on destruction.
 */
#include "checker/dense_keys.h"

#include <cstdlib>

DenseKeys::~DenseKeys() { std::free(keys_); }

bool DenseKeys::make(std::size_t count) {
  // calloc also refuses a byte count that overflows.
  keys_ =
      static_cast<std::uint64_t*>(std::calloc(count, sizeof(std::uint64_t)));
  return keys_ != nullptr;
}
