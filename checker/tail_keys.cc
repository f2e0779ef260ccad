#include "checker/tail_keys.h"

#include <cstdlib>
#include <cstring>

TailKeys::~TailKeys() {
  std::free(keys_);
  std::free(offsets_);
}

void TailKeys::make(DictBytes& dict, std::uint64_t start) {
  tried_ = true;
  std::size_t room = 0;
  std::uint64_t pos = start;
  DictToken token;
  // The first bytes of the previous word.
  char previous[DictToken::kPrefixBytes];
  std::size_t previous_size = 0;
  std::size_t count = 0;
  while (pos < dict.size() && next_token(dict, &pos, &token)) {
    // Equal neighbours are allowed; a word that sorts before the one in
    // front of it makes the halving unsafe.
    // Only the first kPrefixBytes bytes of each word are compared: a
    // looked-up word is shorter, so its comparison with a word is decided
    // within them, and those prefixes ascending is what the halving needs.
    const std::string_view kept = token.word.substr(0, DictToken::kPrefixBytes);
    if (count > 0 && compare_words({previous, previous_size}, kept) > 0) {
      count_ = 0;
      return;
    }
    if (count % stride_ == 0) {
      if (count_ == kMaxSamples) {
        // Keep every other sample, so that memory stays bounded.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count_; i += 2) {
          keys_[kept] = keys_[i];
          offsets_[kept++] = offsets_[i];
        }
        count_ = kept;
        stride_ *= 2;
      }
      if (count % stride_ == 0) {
        if (count_ == room) {
          const std::size_t grown = room == 0 ? 1024 : room * 2;
          void* keys = std::realloc(keys_, grown * sizeof *keys_);
          if (keys != nullptr) keys_ = static_cast<std::uint64_t*>(keys);
          void* offsets =
              keys == nullptr
                  ? nullptr
                  : std::realloc(offsets_, grown * sizeof *offsets_);
          if (offsets == nullptr) {
            count_ = 0;
            return;
          }
          offsets_ = static_cast<std::uint64_t*>(offsets);
          room = grown;
        }
        keys_[count_] = order_key(token.word);
        offsets_[count_++] = token.start;
      }
    }
    previous_size = kept.size();
    std::memcpy(previous, kept.data(), previous_size);
    ++count;
  }
  ready_ = count > kMinWords;
}
