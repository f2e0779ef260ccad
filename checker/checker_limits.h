// The fixed limits of the checker, in one place. Everything that depends on
// them (the driver, the files, the tests' models, the fuzzers, dictsort)
// takes them from here.
#ifndef CHECKER_CHECKER_LIMITS_H_
#define CHECKER_CHECKER_LIMITS_H_

#include <cstddef>

// The longest piece of a line that is echoed, scanned and marked at once; a
// longer line is handled as several pieces.
inline constexpr int kMaxPiece = 99;

// The longest word of a text that is looked up; a longer run of letters and
// digits is marked whole as unknown without a lookup.
inline constexpr int kMaxWord = 29;

// The byte that the marker line puts under every byte of an unknown word.
inline constexpr char kMarker = '*';

// The size of one read from a text or index file and of one write of the
// output.
inline constexpr std::size_t kIoBlockSize = 64 * 1024;

#endif  // CHECKER_CHECKER_LIMITS_H_
