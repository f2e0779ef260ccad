/*
 * Turns a token into the form the stages read: prepare() makes room through reserve(), stores the
 * token in groups of eight bytes behind the zero pad, and has finish() set the length and vowels.
 */
#include "hyphenator/prepared_word.h"

#include <cstdlib>
#include <cstring>

#include "hyphenator/grow_array.h"
#include "hyphenator/word_groups.h"

namespace {

using word_groups::kGroup;
using word_groups::load_group;
using word_groups::prepare_group;

}  // namespace

PreparedWord::~PreparedWord() {
  std::free(bytes_);
  std::free(vowels_);
}

bool PreparedWord::reserve(std::size_t size) {
  const std::size_t groups = (size + kGroup - 1) / kGroup;
  // Dividing the limit keeps the sum below from overflowing. Thirteen bytes make two groups and
  // need 8 + 16 + 16 = 40 bytes.
  if (groups > (SIZE_MAX - kWordPad - kWordSlack) / kGroup) return false;
  if (kWordPad + groups * kGroup + kWordSlack > byte_capacity_) {
    if (!grow_array(&bytes_, &byte_capacity_,
                    kWordPad + groups * kGroup + kWordSlack)) {
      return false;
    }
    // Needed only after growth, since tokens are written behind the pad.
    std::memset(bytes_, 0, kWordPad);
  }
  return grow_array(&vowels_, &block_capacity_, mask_blocks(size) + 1);
}

bool PreparedWord::prepare(std::string_view token, bool readable_after) {
  const std::size_t size = token.size();
  if (!reserve(size)) return false;
  char* to = bytes_ + kWordPad;
  std::uint64_t others = 0;
  std::size_t at = 0;
  for (; at + kGroup <= size; at += kGroup) {
    others |= prepare_group(load_group(token.data() + at), kGroup, to + at);
  }
  if (at < size) {  // the last bytes of the token
    const std::size_t count = size - at;
    std::uint64_t x;
    if (readable_after) {
      x = load_group(token.data() + at);
    } else {
      // Copying into a zeroed group avoids reading past the token.
      char group[kGroup] = {};
      std::memcpy(group, token.data() + at, count);
      x = load_group(group);
    }
    others |= prepare_group(x, count, to + at);
  }
  // Comes last because it finds the vowels in the lowered bytes.
  finish(size, others);
  return true;
}
