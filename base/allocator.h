// Where the checker's structures get their memory, as function pointers, so
// that a test can refuse blocks and check that a refusal is handled.
#ifndef BASE_ALLOCATOR_H_
#define BASE_ALLOCATOR_H_

#include <cstddef>

// Allocates a block of `size` bytes, as std::malloc does; returns nullptr
// when none can be had. Blocks are released with std::free.
using Allocator = void* (*)(std::size_t size);

// Allocates `count` zeroed elements of `size` bytes, as std::calloc does;
// returns nullptr when none can be had. Released with std::free.
using ZeroedAllocator = void* (*)(std::size_t count, std::size_t size);

#endif  // BASE_ALLOCATOR_H_
