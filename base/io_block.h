// The size of one read from an input file and of one write of the output.
#ifndef BASE_IO_BLOCK_H_
#define BASE_IO_BLOCK_H_

#include <cstddef>

inline constexpr std::size_t kIoBlockSize = 64 * 1024;

#endif  // BASE_IO_BLOCK_H_
