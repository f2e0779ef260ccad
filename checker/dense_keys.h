// The order keys of the word table's index slots in one dense array: the
// first eight folded bytes of each index word as a number (order_key), so
// that a search over the index compares numbers and reads the words only
// where their keys tie.
#ifndef CHECKER_DENSE_KEYS_H_
#define CHECKER_DENSE_KEYS_H_

#include <cstddef>
#include <cstdint>

class DenseKeys {
 public:
  DenseKeys() = default;
  ~DenseKeys();
  DenseKeys(const DenseKeys&) = delete;
  DenseKeys& operator=(const DenseKeys&) = delete;

  // Room for `count` keys, in zeroed pages that are touched only as the
  // keys are set. Returns false when it cannot be had.
  bool make(std::size_t count);

  std::uint64_t operator[](int slot) const {
    return keys_[static_cast<std::size_t>(slot)];
  }
  void set(int slot, std::uint64_t key) {
    keys_[static_cast<std::size_t>(slot)] = key;
  }

 private:
  std::uint64_t* keys_ = nullptr;
};

#endif  // CHECKER_DENSE_KEYS_H_
