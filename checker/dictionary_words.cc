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
  if (dict.windowed() || dict.held_bytes().data() == nullptr) return false;
  // The words are counted, and their order checked, before the cells are
  // taken.
  std::size_t words = 0;
  std::string_view before;
  bool first = true;
  std::uint64_t pos = 0;
  DictToken token;
  while (next_token(dict, &pos, &token)) {
    if (!first && compare_words(before, token.word) > 0) return false;
    first = false;
    before = token.word;
    words += lookable(token.word);
  }
  if (words == 0) return false;
  // At most four fifths of the cells are full.
  std::size_t cells = 64;
  while (cells < words + words / 4) cells *= 2;
  auto* block = static_cast<Cell*>(memory.take_zeroed(cells, sizeof(Cell)));
  if (block == nullptr) return false;
  cells_ = block;
  last_byte_ = reinterpret_cast<const unsigned char*>(
      dict.held_bytes().data() + dict.held_bytes().size() - 1);
  mask_ = cells - 1;
  memory_ = memory;
  pos = 0;
  while (next_token(dict, &pos, &token)) {
    if (!lookable(token.word)) continue;
    const FoldedWord word(token.word);
    std::size_t i = word.hash & mask_;
    while (cells_[i].key[FoldedWord::kLengthByte] != 0 &&
           std::memcmp(cells_[i].key, word.key, sizeof word.key) != 0) {
      i = (i + 1) & mask_;
    }
    if (cells_[i].key[FoldedWord::kLengthByte] == 0) ++count_;
    std::memcpy(cells_[i].key, word.key, sizeof word.key);
  }
  return true;
}

void DictionaryWords::clear() {
  memory_.give_back(cells_);
  cells_ = nullptr;
  last_byte_ = nullptr;
  mask_ = 0;
  count_ = 0;
}
