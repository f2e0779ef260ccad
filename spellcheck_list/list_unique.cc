#include "spellcheck_list/list_unique.h"

#include <cstdint>
#include <cstring>

#include "checker/checker_words.h"
#include "checker/folded_word.h"

namespace {

constexpr std::size_t kFirstCells = 256;
// The most cells that reserve() makes at once, whatever it is told.
constexpr std::size_t kMostReservedCells = std::size_t{1} << 20;

}  // namespace

UniqueWords::UniqueWords(const Memory& memory, std::size_t chunk_bytes,
                         Compare compare)
    : memory_(memory),
      nodes_(memory, chunk_bytes),
      exact_(compare == Compare::kExact) {}

UniqueWords::~UniqueWords() { memory_.give_back(table_.cells()); }

void UniqueWords::reserve(std::size_t words) {
  const std::size_t cells = OpenSet<Node*>::cells_for(
      words < kMostReservedCells / 2 ? words : kMostReservedCells / 2,
      kFirstCells);
  if (cells > table_.capacity()) grow_to(cells);
}

void UniqueWords::grow_to(std::size_t cells) {
  auto** made = static_cast<Node**>(memory_.take_zeroed(cells, sizeof(Node*)));
  if (made == nullptr) return;
  memory_.give_back(table_.cells());
  table_.attach(made, cells);
  for (Node* n = first_; n != nullptr; n = n->later) {
    table_.probe(n->hash, [](const Node*) { return false; }) = n;
  }
  in_table_ = count_;
  first_outside_ = nullptr;
}

namespace {

// Whether `n` holds a word equal to `word`, whose hash is `hash`: byte
// for byte when `exact`, else folded. Words equal byte for byte are equal
// folded, so the folded hash serves both ways of comparing.
template <typename Node>
bool holds(const Node* n, std::string_view word, std::uint64_t hash,
           bool exact) {
  return n->hash == hash && n->size == word.size() &&
         (exact ? n->word() == word : compare_words(n->word(), word) == 0);
}

}  // namespace

const UniqueWords::Node* UniqueWords::find_outside(std::string_view word,
                                                   std::uint64_t hash) const {
  for (const Node* n = first_outside_; n != nullptr; n = n->later) {
    if (holds(n, word, hash, exact_)) return n;
  }
  return nullptr;
}

bool UniqueWords::contains(std::string_view word) const {
  const std::uint64_t hash = folded_hash(word);
  if (table_.made() && table_.probe(hash, [&](const Node* n) {
        return holds(n, word, hash, exact_);
      }) != nullptr) {
    return true;
  }
  return first_outside_ != nullptr && find_outside(word, hash) != nullptr;
}

bool UniqueWords::contains_folded(std::string_view word) const {
  const std::uint64_t hash = folded_hash(word);
  if (table_.made() && table_.probe(hash, [&](const Node* n) {
        return holds(n, word, hash, false);
      }) != nullptr) {
    return true;
  }
  for (const Node* n = first_outside_; n != nullptr; n = n->later) {
    if (holds(n, word, hash, false)) return true;
  }
  return false;
}

UniqueWords::Result UniqueWords::insert(std::string_view word) {
  const std::uint64_t hash = folded_hash(word);
  // The word's cell, or the empty one where it would go.
  Node** cell = nullptr;
  if (table_.made()) {
    cell = &table_.probe(
        hash, [&](const Node* n) { return holds(n, word, hash, exact_); });
    if (*cell != nullptr) return kSeen;
  }
  if (first_outside_ != nullptr && find_outside(word, hash) != nullptr) {
    return kSeen;
  }
  if (word.size() > SIZE_MAX - sizeof(Node)) return kNoMemory;
  auto* node = static_cast<Node*>(
      nodes_.allocate(sizeof(Node) + word.size(), alignof(Node)));
  if (node == nullptr) return kNoMemory;
  node->hash = hash;
  node->size = word.size();
  if (!word.empty()) std::memcpy(node->bytes(), word.data(), word.size());
  node->later = nullptr;
  (last_ != nullptr ? last_->later : first_) = node;
  last_ = node;
  ++count_;
  const std::size_t wanted = OpenSet<Node*>::cells_for(count_, kFirstCells);
  if (wanted > table_.capacity()) {
    // All the words, this one too, go into the larger table; where it
    // cannot be had, the table and `cell` stay as they were.
    grow_to(wanted);
    if (in_table_ == count_) return kAdded;
  }
  // Into the table while it keeps an empty cell, so that every probe ends;
  // else after the words outside it.
  if (first_outside_ == nullptr && in_table_ + 1 < table_.capacity()) {
    *cell = node;
    ++in_table_;
  } else if (first_outside_ == nullptr) {
    first_outside_ = node;
  }
  return kAdded;
}
