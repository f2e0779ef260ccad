/*
 * Remembers suggestion lists in a hash table whose slots hold offsets into one block of packed
 * records. find and add both reach a word through key_hash and slot_of, which probes linearly from
 * the hash. Offsets, unlike pointers, stay right when realloc moves the block. add does all the
 * growing, and empties the whole table when either the slots or the records reach their limit;
 * single words are never removed.
 */
#include "spellcheck_list/suggestion_cache.h"

#include <cstdlib>
#include <cstring>

#include "base/hash.h"

namespace {

// A power of two, which doubling keeps, so that slot_count_ - 1 serves as a mask.
constexpr std::size_t kFirstSlots = 1024;
// A quarter of the bytes for the slots, the rest for the records.
constexpr std::size_t kMaxSlotBytes = SuggestionCache::kMaxBytes / 4;
// 6 MiB, so a record's offset fits the 32 bits of a slot.
constexpr std::size_t kMaxRecordBytes =
    SuggestionCache::kMaxBytes - kMaxSlotBytes;

std::uint64_t key_hash(std::string_view word, int max) {
  return mix(hash_bytes(word) ^ static_cast<std::uint64_t>(max));
}

}  // namespace

SuggestionCache::~SuggestionCache() {
  std::free(records_);
  std::free(slots_);
}

// Keeps both allocations for refilling. The slots must be zeroed, since their offsets would point
// at records about to be overwritten.
void SuggestionCache::clear() {
  records_size_ = 1;
  kept_ = 0;
  if (slots_ != nullptr) std::memset(slots_, 0, slot_count_ * sizeof *slots_);
}

std::string_view SuggestionCache::record_word(std::uint32_t offset) const {
  const unsigned char* r = records_ + offset;
  return std::string_view(reinterpret_cast<const char*>(r + 3), r[0]);
}

std::size_t SuggestionCache::slot_of(std::string_view typed, int max,
                                     std::uint64_t hash) const {
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;;
       i = (i + 1) & mask) {
    const std::uint32_t at = slots_[i];
    // An empty slot ends the probe; add keeps at least half of them empty, so the loop ends.
    if (at == 0) return i;
    if (records_[at + 1] == max && record_word(at) == typed) return i;
  }
}

bool SuggestionCache::find(std::string_view typed, int max,
                           SuggestionList* out) const {
  if (slot_count_ == 0 || typed.size() > 255) return false;
  const std::uint32_t at = slots_[slot_of(typed, max, key_hash(typed, max))];
  if (at == 0) return false;
  out->clear();
  const unsigned char* r = records_ + at;
  const int count = r[2];
  r += 3 + r[0];
  for (int i = 0; i < count; ++i) {
    out->append(std::string_view(reinterpret_cast<const char*>(r + 1), r[0]));
    r += 1 + r[0];
  }
  return true;
}

bool SuggestionCache::grow_slots() {
  const std::size_t count = slot_count_ == 0 ? kFirstSlots : slot_count_ * 2;
  if (count * sizeof *slots_ > kMaxSlotBytes) return false;
  auto* slots = static_cast<std::uint32_t*>(std::calloc(count, sizeof *slots_));
  if (slots == nullptr) return false;
  // slot_of reads the members, so they switch to the new array before the old offsets are placed
  // again; the records themselves do not move.
  std::uint32_t* const old = slots_;
  const std::size_t old_count = slot_count_;
  slots_ = slots;
  slot_count_ = count;
  for (std::size_t i = 0; i < old_count; ++i) {
    if (old[i] == 0) continue;
    const unsigned char* r = records_ + old[i];
    const std::string_view word = record_word(old[i]);
    slots_[slot_of(word, r[1], key_hash(word, r[1]))] = old[i];
  }
  std::free(old);
  return true;
}

void SuggestionCache::add(std::string_view typed, int max,
                          const SuggestionList& list) {
  if (typed.size() > 255 || max < 0 || max > 255) return;
  // For teh with the and ten: 3 + 3 + 4 + 4 = 14 bytes.
  std::size_t size = 3 + typed.size();
  for (int i = 0; i < list.count(); ++i) size += 1 + list[i].size();
  // Full: emptied, so that what is held stays bounded.
  if ((kept_ + 1) * 2 > slot_count_ && !grow_slots()) clear();
  if (slot_count_ == 0) return;
  if (records_size_ + size > kMaxRecordBytes) clear();
  if (records_size_ + size > records_capacity_) {
    std::size_t capacity =
        records_capacity_ == 0 ? 64 * 1024 : records_capacity_ * 2;
    while (capacity < records_size_ + size) capacity *= 2;
    if (capacity > kMaxRecordBytes) capacity = kMaxRecordBytes;
    auto* grown = static_cast<unsigned char*>(std::realloc(records_, capacity));
    // A failed realloc leaves the old block whole, so the words kept earlier can still be found.
    if (grown == nullptr) return;
    records_ = grown;
    records_capacity_ = capacity;
  }
  // Looked up only now, because growing or clearing above changes which slot is right.
  const std::uint64_t hash = key_hash(typed, max);
  const std::size_t slot = slot_of(typed, max, hash);
  if (slots_[slot] != 0) return;  // kept already
  unsigned char* r = records_ + records_size_;
  r[0] = static_cast<unsigned char>(typed.size());
  r[1] = static_cast<unsigned char>(max);
  r[2] = static_cast<unsigned char>(list.count());
  std::memcpy(r + 3, typed.data(), typed.size());
  r += 3 + typed.size();
  for (int i = 0; i < list.count(); ++i) {
    r[0] = static_cast<unsigned char>(list[i].size());
    std::memcpy(r + 1, list[i].data(), list[i].size());
    r += 1 + list[i].size();
  }
  slots_[slot] = static_cast<std::uint32_t>(records_size_);
  records_size_ += size;
  ++kept_;
}
