// The lookup's read of the dictionary forward from an indexed word: the
// inner loop of every lookup that the word table's structures do not
// answer.
#ifndef CHECKER_READ_FORWARD_H_
#define CHECKER_READ_FORWARD_H_

#include <cstddef>
#include <cstdint>

#include "checker/dict_bytes.h"

// The read forward of a lookup: from `pos`, reads the words of `dict` until
// one compares equal to the word (1) or sorts after it, or the
// dictionary ends (-1); the words compare as compare_words does, with a
// NUL byte ending a dictionary word. `folded` is the word with A-Z folded
// to a-z, `size` its length. Compares each word while it scans it.
// REQUIRES: size <= kMaxReadForward.
inline constexpr std::size_t kMaxReadForward = 60;
static_assert(kMaxReadForward + 1 < DictBytes::kMinWindowBytes);
int read_forward(DictBytes& dict, std::uint64_t pos,
                 const unsigned char* folded, std::size_t size);

#endif  // CHECKER_READ_FORWARD_H_
