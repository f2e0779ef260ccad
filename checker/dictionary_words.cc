#include "checker/dictionary_words.h"

#include "checker/checker_words.h"
#include "checker/dict_tokens.h"

namespace {

// Whether `word` can be answered by the set: a word of the length a
// folded key holds (a longer one is never equal to a word looked up).
bool lookable(std::string_view word) {
  return !word.empty() && word.size() <= FoldedWord::kMaxBytes;
}

}  // namespace

bool DictionaryWords::make(DictBytes& dict, const Memory& memory) {
  clear();
  const std::string_view bytes = dict.held_bytes();
  if (dict.windowed() || bytes.data() == nullptr) return false;
  // The words are counted before the cells are taken.
  std::size_t words = 0;
  std::uint64_t pos = 0;
  DictToken token;
  while (next_token(dict, &pos, &token)) words += lookable(token.word);
  if (words == 0) return false;
  // At most four fifths of the cells are full.
  std::size_t cells = 64;
  while (cells < words + words / 4) cells *= 2;
  auto* block = static_cast<Cell*>(memory.take_zeroed(cells, sizeof(Cell)));
  if (block == nullptr) return false;
  cells_ = block;
  mask_ = cells - 1;
  memory_ = memory;
  // Each word's folded key, read from the bytes in place, both orders the
  // words and fills its cell: for words that a key holds, compare_words
  // is the order of the keys' bytes up to the length byte (a word holds
  // no NUL byte, so a shorter word's zero bytes sort it first).
  unsigned char before_key[32] = {};
  std::string_view before;
  bool before_keyed = false;  // whether before_key is the key of `before`
  bool first = true;
  pos = 0;
  while (next_token(dict, &pos, &token)) {
    const std::string_view w = token.word;
    const bool keyed = lookable(w);
    unsigned char key[32] = {};
    std::uint64_t hash = 0;
    if (keyed) {
      // Read a key at a time where the word lies in the bytes held.
      const bool in_place = w.data() >= bytes.data() &&
                            w.data() + w.size() <= bytes.data() + bytes.size();
      const FoldedWord word(w, in_place
                                   ? static_cast<std::size_t>(
                                         bytes.data() + bytes.size() - w.data())
                                   : w.size());
      std::memcpy(key, word.key, sizeof key);
      hash = word.hash;
    }
    const bool descends =
        !first &&
        (keyed && before_keyed
             ? std::memcmp(before_key, key, FoldedWord::kLengthByte + 1) > 0
             : compare_words(before, w) > 0);
    if (descends) {
      clear();
      return false;
    }
    first = false;
    before = w;
    before_keyed = keyed;
    if (!keyed) continue;
    std::memcpy(before_key, key, sizeof key);
    std::size_t i = hash & mask_;
    while (cells_[i].key[FoldedWord::kLengthByte] != 0 &&
           std::memcmp(cells_[i].key, key, sizeof key) != 0) {
      i = (i + 1) & mask_;
    }
    if (cells_[i].key[FoldedWord::kLengthByte] == 0) ++count_;
    std::memcpy(cells_[i].key, key, sizeof key);
  }
  last_byte_ =
      reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - 1);
  return true;
}

void DictionaryWords::clear() {
  memory_.give_back(cells_);
  cells_ = nullptr;
  last_byte_ = nullptr;
  mask_ = 0;
  count_ = 0;
}
