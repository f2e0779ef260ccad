// A set in a power-of-two array of cells, searched by linear probing: the
// open-addressing table of the word table's unknown words, the suggester's
// seen words and the suggester's words by spelling, and spellcheck-list's
// distinct words.
//
// A cell holds what its user packs into it (an id, a pointer, a hash and
// a slot); Cell{} is an empty cell. The cells belong to the user, who
// makes them (zeroed) from its own memory, so that each keeps its own way
// of failing when memory is short.
#ifndef BASE_OPEN_SET_H_
#define BASE_OPEN_SET_H_

#include <cstddef>
#include <cstdint>

template <typename Cell>
class OpenSet {
 public:
  // The number of cells for up to `items` items: a power of two, at least
  // `least` (itself a power of two) and twice `items`, so that the probes
  // stay short.
  static constexpr std::size_t cells_for(std::size_t items,
                                         std::size_t least = 2) {
    std::size_t n = least;
    while (n < 2 * items) n *= 2;
    return n;
  }

  // Searches `count` cells at `cells`, all empty (Cell{}) or holding what
  // this set put there; `count` is a power of two.
  void attach(Cell* cells, std::size_t count) {
    cells_ = cells;
    mask_ = count - 1;
  }
  bool made() const { return cells_ != nullptr; }
  Cell* cells() const { return cells_; }
  std::size_t capacity() const { return cells_ != nullptr ? mask_ + 1 : 0; }

  // The first cell from the home of `hash` (its low bits) on that is empty
  // or of which stop(cell) holds: the cell sought, or where it would go.
  // A set that is never full always has such a cell.
  // REQUIRES: made(), and a cell that is empty or stops the probe.
  template <typename Stop>
  Cell& probe(std::uint64_t hash, Stop stop) const {
    std::size_t i = static_cast<std::size_t>(hash) & mask_;
    while (!(cells_[i] == Cell{}) && !stop(cells_[i])) i = (i + 1) & mask_;
    return cells_[i];
  }

 private:
  Cell* cells_ = nullptr;
  std::size_t mask_ = 0;
};

#endif  // BASE_OPEN_SET_H_
