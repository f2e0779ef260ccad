#include "spellcheck_list/list_unique.h"

#include <cstdlib>
#include <cstring>

#include "checker/checker_words.h"
#include "checker/folded_word.h"

namespace {

constexpr std::size_t kFirstBuckets = 256;
// The most buckets that reserve() makes at once, whatever it is told.
constexpr std::size_t kMostReservedBuckets = std::size_t{1} << 20;

}  // namespace

UniqueWords::UniqueWords(const Memory& memory, std::size_t chunk_bytes,
                         Compare compare)
    : memory_(memory),
      nodes_(memory, chunk_bytes),
      exact_(compare == Compare::kExact) {}

UniqueWords::~UniqueWords() { memory_.give_back(buckets_); }

void UniqueWords::grow() {
  grow_to(bucket_count_ == 0 ? kFirstBuckets : bucket_count_ * 2);
}

void UniqueWords::reserve(std::size_t words) {
  std::size_t count = kFirstBuckets;
  while (count < words && count < kMostReservedBuckets) count *= 2;
  if (count > bucket_count_) grow_to(count);
}

void UniqueWords::grow_to(std::size_t count) {
  if (count > SIZE_MAX / sizeof(Node*)) return;
  auto** buckets = static_cast<Node**>(memory_.take(count * sizeof(Node*)));
  if (buckets == nullptr) return;  // the chains only grow longer
  for (std::size_t b = 0; b < count; ++b) buckets[b] = nullptr;
  for (std::size_t b = 0; b < bucket_count_; ++b) {
    for (Node* n = buckets_[b]; n != nullptr;) {
      Node* next = n->next;
      Node*& head = buckets[n->hash & (count - 1)];
      n->next = head;
      head = n;
      n = next;
    }
  }
  memory_.give_back(buckets_);
  buckets_ = buckets;
  bucket_count_ = count;
}

const UniqueWords::Node* UniqueWords::find(std::string_view word,
                                           std::uint64_t hash) const {
  // Words equal byte for byte are equal folded, so the folded hash serves
  // both ways of comparing.
  if (bucket_count_ == 0) return nullptr;
  for (const Node* n = buckets_[hash & (bucket_count_ - 1)]; n != nullptr;
       n = n->next) {
    if (n->hash == hash && n->size == word.size() &&
        (exact_ ? n->word() == word : compare_words(n->word(), word) == 0)) {
      return n;
    }
  }
  return nullptr;
}

bool UniqueWords::contains_folded(std::string_view word) const {
  const std::uint64_t hash = folded_hash(word);
  if (bucket_count_ == 0) return false;
  for (const Node* n = buckets_[hash & (bucket_count_ - 1)]; n != nullptr;
       n = n->next) {
    if (n->hash == hash && n->size == word.size() &&
        compare_words(n->word(), word) == 0) {
      return true;
    }
  }
  return false;
}

bool UniqueWords::contains(std::string_view word) const {
  return find(word, folded_hash(word)) != nullptr;
}

UniqueWords::Result UniqueWords::insert(std::string_view word) {
  const std::uint64_t hash = folded_hash(word);
  if (find(word, hash) != nullptr) return kSeen;
  if (count_ >= bucket_count_) grow();
  if (bucket_count_ == 0) return kNoMemory;
  if (word.size() > SIZE_MAX - sizeof(Node)) return kNoMemory;
  auto* node = static_cast<Node*>(
      nodes_.allocate(sizeof(Node) + word.size(), alignof(Node)));
  if (node == nullptr) return kNoMemory;
  node->hash = hash;
  node->size = word.size();
  if (!word.empty()) std::memcpy(node->bytes(), word.data(), word.size());
  Node*& head = buckets_[hash & (bucket_count_ - 1)];
  node->next = head;
  head = node;
  node->later = nullptr;
  (last_ != nullptr ? last_->later : first_) = node;
  last_ = node;
  ++count_;
  return kAdded;
}
