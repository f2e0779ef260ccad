#include "fast_lookup.h"

#include <cstring>

namespace {

constexpr unsigned char fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

std::string_view word_at(const WordTable& table, int slot) {
  return table.entries[static_cast<std::size_t>(slot)].word;
}

// The hash of a folded word, so that words equal under compare_words hash
// alike.
std::uint64_t hash_folded(std::string_view word) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : word) {
    h ^= fold(static_cast<unsigned char>(c));
    h *= 0x100000001b3ull;
  }
  return h ^ (h >> 29);
}

// The first eight bytes of `word`, folded, as a big-endian number with zero
// bytes after a shorter word. Where the keys of two words differ, their
// order is that of compare_words: the first differing byte decides, and a
// word that ends first has a zero against a byte that is not zero.
std::uint64_t key_of(std::string_view word) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const unsigned char c =
        i < word.size() ? fold(static_cast<unsigned char>(word[i])) : 0;
    key = (key << 8) | c;
  }
  return key;
}

std::size_t cells_for(int capacity) {
  std::size_t n = 16;
  while (n < 2 * static_cast<std::size_t>(capacity > 0 ? capacity : 0)) n *= 2;
  return n;
}

// The answer of the plain read forward from `pos`: exactly the loop of
// check_word.
int read_forward_plain(std::string_view bytes, std::uint64_t pos,
                       std::string_view word) {
  std::string_view token;
  while (pos < bytes.size() && read_token(bytes, &pos, &token)) {
    const int r = compare_words(word, word_of_token(token));
    if (r == 0) return 1;
    if (r < 0) return -1;
  }
  return -1;
}

}  // namespace

FoldedWord::FoldedWord(std::string_view word)
    : original(word), hash(hash_folded(word)), size(word.size()) {
  if (size <= kMaxBytes) {
    for (std::size_t i = 0; i < size; ++i) {
      bytes[i] = fold(static_cast<unsigned char>(word[i]));
    }
  }
}

// --- UnknownSet ------------------------------------------------------------

void UnknownSet::insert(std::uint64_t hash, int slot) {
  const std::size_t mask = cells_.size() - 1;
  std::size_t i = static_cast<std::size_t>(hash) & mask;
  while (cells_[i].slot >= 0) i = (i + 1) & mask;
  cells_[i] = {static_cast<std::uint32_t>(hash >> 32), slot};
}

void UnknownSet::catch_up(const WordTable& table) {
  if (table_ != &table || index_count_ != table.index_count ||
      synced_ > table.entry_count) {
    table_ = &table;
    index_count_ = table.index_count;
    synced_ = table.index_count;
    cells_.assign(cells_for(table.capacity()), Cell{0, -1});
  }
  for (; synced_ < table.entry_count; ++synced_) {
    insert(hash_folded(word_at(table, synced_)), synced_);
  }
}

int UnknownSet::find(const WordTable& table, const FoldedWord& word) {
  catch_up(table);
  if (synced_ == index_count_) return -1;  // the region is empty
  const std::size_t mask = cells_.size() - 1;
  const auto bits = static_cast<std::uint32_t>(word.hash >> 32);
  for (std::size_t i = static_cast<std::size_t>(word.hash) & mask;
       cells_[i].slot >= 0; i = (i + 1) & mask) {
    if (cells_[i].hash_bits == bits &&
        compare_words(word.original, word_at(table, cells_[i].slot)) == 0) {
      return 1;
    }
  }
  return -1;
}

// --- IndexKeys -------------------------------------------------------------

void IndexKeys::rebuild(const WordTable& table) {
  table_ = &table;
  index_count_ = table.index_count;
  first_word_ = table.index_count > 0 ? table.entries[0].word : nullptr;
  keys_.resize(static_cast<std::size_t>(table.index_count));
  for (int slot = 0; slot < table.index_count; ++slot) {
    keys_[static_cast<std::size_t>(slot)] = key_of(word_at(table, slot));
  }
}

int IndexKeys::compare_with(const WordTable& table, std::uint64_t key,
                            std::string_view word, int slot) const {
  const std::uint64_t other = keys_[static_cast<std::size_t>(slot)];
  if (key != other) return key < other ? -1 : 1;
  return compare_words(word, word_at(table, slot));
}

int IndexKeys::find_block(const WordTable& table, std::string_view word) {
  if (table_ != &table || index_count_ != table.index_count ||
      (table.index_count > 0 && first_word_ != table.entries[0].word)) {
    rebuild(table);
  }
  // The halving of find_block, step for step.
  const int n = index_count_;
  if (n <= 0) return -1;
  const std::uint64_t key = key_of(word);
  if (compare_with(table, key, word, n - 1) > 0) return n - 1;
  if (compare_with(table, key, word, 0) < 0) return 0;
  int lo = 0;
  int hi = n;
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    const int r = compare_with(table, key, word, mid);
    if (r < 0) {
      hi = mid;
    } else if (r == 0) {
      return mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

// --- AnswerCache -----------------------------------------------------------

void AnswerCache::validate(const WordTable& table, const DictStream& dict) {
  const char* first = table.index_count > 0 ? table.entries[0].word : nullptr;
  if (!entries_.empty() && table_ == &table && dict_id_ == dict.id() &&
      index_count_ == table.index_count && first_word_ == first) {
    return;
  }
  entries_.assign(kEntries, Entry{});
  table_ = &table;
  dict_id_ = dict.id();
  index_count_ = table.index_count;
  first_word_ = first;
}

bool AnswerCache::find(const FoldedWord& word, int* answer) const {
  if (word.size == 0 || word.size > FoldedWord::kMaxBytes) return false;
  const Entry& e =
      entries_[static_cast<std::size_t>(word.hash) & (kEntries - 1)];
  if (e.size != word.size || std::memcmp(e.bytes, word.bytes, word.size) != 0) {
    return false;
  }
  *answer = e.answer;
  return true;
}

void AnswerCache::store(const FoldedWord& word, int answer) {
  if (word.size == 0 || word.size > FoldedWord::kMaxBytes) return;
  Entry& e = entries_[static_cast<std::size_t>(word.hash) & (kEntries - 1)];
  e.size = static_cast<unsigned char>(word.size);
  e.answer = static_cast<signed char>(answer);
  std::memcpy(e.bytes, word.bytes, word.size);
}

// --- TailIndex -------------------------------------------------------------

void TailIndex::build(std::string_view bytes, std::uint64_t start) {
  built_ = true;
  usable_ = false;
  start_ = start;
  stride_ = 16;
  samples_.clear();
  std::uint64_t pos = start;
  std::string_view token;
  std::string_view previous;
  std::size_t count = 0;
  while (pos < bytes.size() && read_token(bytes, &pos, &token)) {
    const std::string_view word = word_of_token(token);
    // Equal neighbours are allowed; a word that sorts before the one in
    // front of it makes the halving unsafe.
    if (count > 0 && compare_words(previous, word) > 0) {
      samples_.clear();
      samples_.shrink_to_fit();
      return;
    }
    if (count % stride_ == 0) {
      if (samples_.size() == kMaxSamples) {
        // Keep every other sample, so that memory stays bounded.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < samples_.size(); i += 2) {
          samples_[kept++] = samples_[i];
        }
        samples_.resize(kept);
        stride_ *= 2;
      }
      if (count % stride_ == 0) {
        samples_.push_back(
            static_cast<std::uint64_t>(token.data() - bytes.data()));
      }
    }
    previous = word;
    ++count;
  }
  usable_ = count > kMinWords;
  if (!usable_) {
    samples_.clear();
    samples_.shrink_to_fit();
  }
}

int TailIndex::read_forward(const DictStream& dict, std::uint64_t start,
                            std::string_view word, bool* used) {
  const std::string_view bytes = dict.bytes();
  if (!built_ || dict_id_ != dict.id() || start_ != start) {
    dict_id_ = dict.id();
    build(bytes, start);
  }
  *used = usable_;
  if (!usable_) return -1;
  // The words from start_ on ascend, so those that sort before `word` come
  // first and the plain read stops at the first word that does not. Find
  // the last sample that sorts before `word` and read on from there.
  std::size_t lo = 0;  // samples_[lo] is the candidate; see below
  std::size_t hi = samples_.size();
  std::string_view token;
  auto sorts_before = [&](std::size_t i) {
    std::uint64_t p = samples_[i];
    read_token(bytes, &p, &token);
    return compare_words(word, word_of_token(token)) > 0;
  };
  if (!sorts_before(0)) return read_forward_plain(bytes, start_, word);
  // Invariant: sample lo sorts before `word`; samples from hi on do not.
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (sorts_before(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return read_forward_plain(bytes, samples_[lo], word);
}

// --- check_word ------------------------------------------------------------

int check_word(WordTable& table, const DictStream& dict, FastLookup& fast,
               std::string_view word) {
  const FoldedWord folded(word);
  if (fast.unknown.find(table, folded) == 1) return -1;

  fast.answers.validate(table, dict);
  int answer;
  if (!fast.answers.find(folded, &answer)) {
    const int slot = fast.index.find_block(table, word);
    const std::uint64_t pos =
        slot >= 0 ? table.entries[static_cast<std::size_t>(slot)].offset : 0;
    bool used = false;
    if (slot == table.index_count - 1 || slot < 0) {
      answer = fast.tail.read_forward(dict, pos, word, &used);
    }
    if (!used) answer = read_forward_plain(dict.bytes(), pos, word);
    fast.answers.store(folded, answer);
  }
  if (answer == -1) add_unknown_word(table, word);
  return answer;
}
