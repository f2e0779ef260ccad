// The cutting of a block of input into lines. A line may run across
// blocks, so each piece says whether a line feed ends it; the reader keeps
// the pieces of a line that goes on into the next block.
#ifndef BASE_LINE_PIECES_H_
#define BASE_LINE_PIECES_H_

#include <cstddef>
#include <string_view>

// Calls f(piece, ends_line) for the bytes of `block` cut at each line
// feed: every piece before a line feed (without it, ends_line true), then
// the bytes after the last line feed when there are any (ends_line false:
// the line goes on in the next block). Stops when f returns false, and
// returns false then.
template <typename F>
bool for_each_line_piece(std::string_view block, F f) {
  for (;;) {
    const std::size_t end = block.find('\n');
    if (end == std::string_view::npos) return block.empty() || f(block, false);
    if (!f(std::string_view(block.data(), end), true)) return false;
    block.remove_prefix(end + 1);
  }
}

#endif  // BASE_LINE_PIECES_H_
