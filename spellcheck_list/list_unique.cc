#include "list_unique.h"

#include <cstdlib>
#include <cstring>

#include "checker_words.h"

struct UniqueWords::Node {
  Node* next;
  std::uint64_t hash;
  std::size_t size;  // the word's bytes follow the node

  const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

constexpr std::size_t kFirstBuckets = 256;

void* default_allocate(std::size_t size) { return std::malloc(size); }

// FNV-1a over the bytes with A-Z folded to a-z, so that words that compare
// equal hash alike.
std::uint64_t folded_hash(std::string_view word) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const char c : word) {
    h = (h ^ fold_byte(static_cast<unsigned char>(c))) * 0x100000001b3u;
  }
  return h;
}

}  // namespace

UniqueWords::UniqueWords(Allocator allocate, std::size_t chunk_bytes)
    : allocate_(allocate != nullptr ? allocate : default_allocate),
      chunk_bytes_(chunk_bytes) {}

UniqueWords::~UniqueWords() {
  while (blocks_ != nullptr) {
    void* previous = *static_cast<void**>(blocks_);
    std::free(blocks_);
    blocks_ = previous;
  }
  std::free(buckets_);
}

void* UniqueWords::allocate_node(std::size_t size) {
  constexpr std::size_t kAlign = alignof(Node);
  constexpr std::size_t kLink = sizeof(void*);
  if (size > SIZE_MAX - kLink - kAlign) return nullptr;
  const std::size_t need = (size + kAlign - 1) / kAlign * kAlign;
  if (need <= free_size_) {
    void* node = free_;
    free_ += need;
    free_size_ -= need;
    return node;
  }
  // A word too large for a chunk has a block of its own; the chunk at
  // hand stays in use.
  const bool own_block = need > chunk_bytes_ / 4;
  const std::size_t block_size = own_block ? kLink + need : chunk_bytes_;
  void* block = allocate_(block_size);
  if (block == nullptr) return nullptr;
  *static_cast<void**>(block) = blocks_;
  blocks_ = block;
  char* node = static_cast<char*>(block) + kLink;
  if (!own_block) {
    free_ = node + need;
    free_size_ = chunk_bytes_ - kLink - need;
  }
  return node;
}

void UniqueWords::grow() {
  const std::size_t count =
      bucket_count_ == 0 ? kFirstBuckets : bucket_count_ * 2;
  if (count > SIZE_MAX / sizeof(Node*)) return;
  auto** buckets = static_cast<Node**>(allocate_(count * sizeof(Node*)));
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
  std::free(buckets_);
  buckets_ = buckets;
  bucket_count_ = count;
}

UniqueWords::Result UniqueWords::insert(std::string_view word) {
  const std::uint64_t hash = folded_hash(word);
  if (bucket_count_ > 0) {
    for (Node* n = buckets_[hash & (bucket_count_ - 1)]; n != nullptr;
         n = n->next) {
      if (n->hash == hash && n->size == word.size() &&
          compare_words(std::string_view(n->bytes(), n->size), word) == 0) {
        return kSeen;
      }
    }
  }
  if (count_ >= bucket_count_) grow();
  if (bucket_count_ == 0) return kNoMemory;
  if (word.size() > SIZE_MAX - sizeof(Node)) return kNoMemory;
  auto* node = static_cast<Node*>(allocate_node(sizeof(Node) + word.size()));
  if (node == nullptr) return kNoMemory;
  node->hash = hash;
  node->size = word.size();
  if (!word.empty()) std::memcpy(node->bytes(), word.data(), word.size());
  Node*& head = buckets_[hash & (bucket_count_ - 1)];
  node->next = head;
  head = node;
  ++count_;
  return kAdded;
}
