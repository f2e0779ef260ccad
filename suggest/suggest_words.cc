/*
 * Keeps the suggester's words as packed records in one block, where a word's id is the byte offset
 * of its record and a pass steps from record to record. load() fills the block from a dictionary,
 * accepted words and levels; adopt() instead points into an image laid out by make_image(), and
 * add_accepted() then appends to it. Sound strings lie in a second block that the records point
 * into by offset. Blocks that must last are listed by allocate(), so release_after() can drop the
 * latest and clear() all of them, while tables needed only during a load come straight from
 * `memory_`.
 */
#include "suggest/suggest_words.h"

#include <algorithm>
#include <cstdlib>

#include "base/hash.h"
#include "base/open_set.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "checker/dict_tokens.h"

namespace {

// The accepted words that are looked for one by one among the others when
// the dictionary is in order; more are looked for by hash.
constexpr std::size_t kMaxAcceptedScanned = 64;

}  // namespace

// Returns the bytes that the record of `word` takes, or 0 when it cannot be stored, so callers use
// it both as a test and as a size. The capitals found here have to be the bytes that fold_byte()
// changes: room is reserved by this size, but write_record() decides by folding whether to write a
// second copy.
std::size_t SuggestWords::suggestable_size(std::string_view word) {
  if (word.empty() || word.size() > static_cast<std::size_t>(kMaxWord)) {
    return 0;
  }
  bool word_bytes = true;
  bool capitals = false;
  for (unsigned char c : word) {
    word_bytes &= is_word_byte(c);
    capitals |= c >= 'A' && c <= 'Z';
  }
  return word_bytes ? record_size(static_cast<int>(word.size()), capitals) : 0;
}

// The list of blocks is grown before the block is taken, so a block once taken has a slot and
// cannot be lost. `memory_bytes_` counts what callers asked for, not the list itself.
void* SuggestWords::allocate(std::size_t bytes) {
  if (block_count_ == block_capacity_) {
    const int capacity = block_capacity_ == 0 ? 16 : 2 * block_capacity_;
    auto* grown = static_cast<void**>(
        memory_.take(sizeof(void*) * static_cast<std::size_t>(capacity)));
    // The list is not one of its own entries, so clear() gives it back separately. It doubles from
    // 16 slots.
    if (grown == nullptr) return nullptr;
    if (blocks_ != nullptr) {
      std::memcpy(grown, blocks_,
                  sizeof(void*) * static_cast<std::size_t>(block_count_));
      memory_.give_back(blocks_);
    }
    blocks_ = grown;
    block_capacity_ = capacity;
  }
  // A request for no bytes still takes one, so that null means only that memory is short.
  void* block = memory_.take(bytes == 0 ? 1 : bytes);
  if (block == nullptr) return nullptr;
  blocks_[block_count_++] = block;
  memory_bytes_ += bytes;
  return block;
}

// Moves `block` to a larger one, copying only its first `used` bytes; with 0 the old content is
// dropped. The new block keeps the old one's slot, so the order of the list, which release_after()
// goes by, does not change. On failure the old block stays valid and listed.
void* SuggestWords::reallocate(void* block, std::size_t bytes, std::size_t used,
                               std::size_t new_bytes) {
  int k = 0;
  while (k < block_count_ && blocks_[k] != block) ++k;
  // Memory that did not come from allocate(), such as that of an adopted image, is not in the list
  // and cannot be moved here; grow() copies it instead.
  if (k == block_count_) return nullptr;
  void* grown = memory_.take(new_bytes);
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, block, used);
  memory_.give_back(block);
  blocks_[k] = grown;
  memory_bytes_ += new_bytes - bytes;
  return grown;
}

// Undoes the allocations made since the caller noted block_count() and memory_bytes(). Blocks are
// listed in the order taken, so those from `kept_blocks` on are the newer ones. The caller must
// drop its own pointers into them, as SuggestIndexes::build() does by resetting its indexes.
void SuggestWords::release_after(int kept_blocks, std::size_t kept_bytes) {
  for (int i = kept_blocks; i < block_count_; ++i) {
    memory_.give_back(blocks_[i]);
  }
  block_count_ = std::min(block_count_, kept_blocks);
  memory_bytes_ = kept_bytes;
}

// Adopted records, sounds and cells are not in `blocks_`, so they are only forgotten here, not
// given back. Resetting `sounds_tried_` lets make_sounds() try again after an earlier failure.
void SuggestWords::clear() {
  for (int i = 0; i < block_count_; ++i) {
    memory_.give_back(blocks_[i]);
  }
  if (blocks_ != nullptr) memory_.give_back(blocks_);
  blocks_ = nullptr;
  block_count_ = 0;
  block_capacity_ = 0;
  memory_bytes_ = 0;
  word_count_ = 0;
  records_ = nullptr;
  record_bytes_ = 0;
  record_capacity_ = 0;
  has_levels_ = false;
  records_adopted_ = false;
  sounds_adopted_ = false;
  cell_bytes_ = nullptr;
  cells_ = 0;
  adopted_bytes_ = 0;
  sounds_made_ = false;
  sounds_tried_ = false;
  sound_block_ = nullptr;
  sound_bytes_ = 0;
  sound_capacity_ = 0;
  unheld_levels_ = nullptr;
  unheld_bytes_ = 0;
  unheld_capacity_ = 0;
}

// Tries once: after a failure further calls return false at once, until clear() or adopt() resets
// the state.
bool SuggestWords::make_sounds() {
  if (sounds_made_ || sounds_tried_) return sounds_made_;
  sounds_tried_ = true;
  // The sum of each word's largest possible entry, so that write_sound() needs no check for room
  // in the loop below.
  std::size_t most = 0;
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    most += most_sound_entry(length(id));
  }
  char* block = static_cast<char*>(allocate(most));
  if (block == nullptr) return false;
  sound_block_ = block;
  sound_bytes_ = 0;
  sound_capacity_ = most;
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    write_sound(id);
  }
  sounds_made_ = true;
  return true;
}

// Appends the sound entry of word `id` and links the record to it: bytes 3 to 6 of the record hold
// the entry's offset, bytes 7 to 10 the sound key. The caller must have made room for
// most_sound_entry() of the word's length, and the records must be writable.
void SuggestWords::write_sound(std::uint32_t id) {
  char* e = sound_block_ + sound_bytes_;
  int size;
  const auto key =
      static_cast<std::uint32_t>(sound_hash(folded(id), e + kSoundHead, &size));
  // Copied bytewise, as records follow each other without padding and the field may lie at any
  // address.
  std::memcpy(records_ + id + 7, &key, sizeof key);
  e[0] = static_cast<char>(size);
  const auto offset = static_cast<std::uint32_t>(sound_bytes_);
  std::memcpy(records_ + id + 3, &offset, sizeof offset);
  sound_bytes_ += kSoundHead + static_cast<std::size_t>(size);
}

// Writes the record at the end of the records but does not move `record_bytes_`. The word counts
// only once the caller moves it; until then the next write_record() simply overwrites it, which is
// how repeated words are dropped.
std::size_t SuggestWords::write_record(std::string_view word) {
  char* r = records_ + record_bytes_;
  r[0] = static_cast<char>(word.size());
  std::memset(r + 1, 0, kRecordHead - 1);  // no level, no sound yet
  char* f = r + kRecordHead;
  bool capitals = false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    const auto c = static_cast<unsigned char>(word[k]);
    f[k] = static_cast<char>(fold_byte(c));
    capitals |= f[k] != word[k];
  }
  // The spelling as written is stored after the folded one only when they differ: with a head of
  // 11 bytes, `at` takes 13 bytes and `At` 15.
  if (capitals) {
    r[2] = 1;
    std::memcpy(f + word.size(), word.data(), word.size());
  }
  return record_size(static_cast<int>(word.size()), capitals);
}

// The state of one load. A word repeated is loaded once: while the
// dictionary's words come in its order (compare_words), a repeat can only
// stand among the words equal to the last one with case folded, and a word
// is found by binary search; once they come out of order, the words are
// put in a hash table (an OpenSet), each cell id + 1 (0: empty).
struct SuggestWords::Loading {
  // The ids in the order of loading; room for `most` of them.
  std::uint32_t* order = nullptr;
  // Also the number of words the hash table is sized for, so the table never has to grow.
  std::size_t most = 0;
  // Whether this is made selects the way of finding words: by order before, by hash after.
  OpenSet<std::uint32_t> by_word;
  // The first of the words equal to the last, case folded.
  std::size_t run_start = 0;
  // How many of the words loaded are the dictionary's.
  std::size_t dict_count = 0;
  // Where find_in_order() looks first: after the word found last.
  std::size_t cursor = 0;
  // The callbacks given to for_each() cannot end the pass, so they set this and ignore the words
  // that follow.
  bool failed = false;
};

// Returns the cell that holds `word`, or the empty cell (0) where it belongs, so the caller can
// both look up and insert through the reference. The table must be made.
inline std::uint32_t& SuggestWords::word_cell(const Loading& l,
                                              std::string_view word) const {
  return l.by_word.probe(hash_bytes(word), [&](std::uint32_t cell) {
    return written(cell - 1) == word;
  });
}

// Finds `word` among the dictionary's words only, and only while they came in order, since the
// binary search relies on it. Accepted words lie past `dict_count` and are not seen.
inline long SuggestWords::find_in_order(Loading* l,
                                        std::string_view word) const {
  // A levels file in the dictionary's order finds its words after the
  // one found last.
  const std::uint32_t* order = l->order;
  const std::size_t end = l->dict_count;
  // Tries four words before searching: if the last one found was at 9, those at 10 to 13. A few
  // words that the levels file leaves out thus cost no search.
  for (std::size_t k = l->cursor; k < end && k < l->cursor + 4; ++k) {
    if (written(order[k]) == word) {
      l->cursor = k + 1;
      return static_cast<long>(order[k]);
    }
  }
  // Ends at the first word not below `word`. Words differing only in case compare equal, so the
  // loop after it goes through that run for the exact spelling.
  std::size_t lo = 0;
  std::size_t hi = end;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (compare_words(written(order[mid]), word) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  for (std::size_t k = lo;
       k < end && compare_words(written(order[k]), word) == 0; ++k) {
    if (written(order[k]) == word) {
      l->cursor = k + 1;
      return static_cast<long>(order[k]);
    }
  }
  return -1L;
}

inline long SuggestWords::find_loaded(Loading* l, std::string_view word) const {
  // An empty cell is 0, so taking one from it gives the -1 of a word not found.
  if (l->by_word.made()) return static_cast<long>(word_cell(*l, word)) - 1;
  const long id = find_in_order(l, word);
  if (id >= 0) return id;
  // Accepted words come in no known order and are scanned. The scan stays short because load()
  // makes the hash table when more than kMaxAcceptedScanned are given.
  for (std::size_t k = l->dict_count; k < word_count_; ++k) {
    if (written(l->order[k]) == word) return static_cast<long>(l->order[k]);
  }
  return -1L;
}

// Makes the record just written by write_record() count, by moving `record_bytes_` past it. With a
// hash table a repeat is noticed here and the record left to be overwritten; without one the
// caller must have ruled out repeats.
inline void SuggestWords::add_written(Loading* l, std::string_view word,
                                      std::size_t size) {
  const auto id = static_cast<std::uint32_t>(record_bytes_);
  if (l->by_word.made()) {
    std::uint32_t& cell = word_cell(*l, word);
    if (cell != 0) return;
    cell = id + 1;
  }
  l->order[word_count_++] = id;
  record_bytes_ += size;
}

// The order of the steps matters: accepted words follow the dictionary's so that their ids are
// higher, and levels come last because they are looked up among all the words loaded. On failure,
// or when no word could be loaded, nothing is kept.
bool SuggestWords::load(const WordSource& dict,
                        const std::string_view* accepted, std::size_t count,
                        const WordSource* levels) {
  clear();
  Loading l;
  if (!reserve_records(dict, accepted, count, &l)) return false;
  load_dictionary(dict, &l);
  // Set before any accepted word is added, as it bounds the part of `order` that is sorted.
  l.dict_count = word_count_;
  if (!l.failed && !l.by_word.made() && count > kMaxAcceptedScanned) {
    l.failed = !make_word_table(&l);
  }
  load_accepted(accepted, count, &l);
  if (levels != nullptr && !l.failed) load_levels(*levels, &l);
  // The table and the order were taken outside the list of blocks, so they are given back here
  // whether or not the load succeeded.
  if (l.by_word.made()) memory_.give_back(l.by_word.cells());
  memory_.give_back(l.order);
  if (l.failed || word_count_ == 0) {
    clear();
    return false;
  }
  return true;
}

bool SuggestWords::reserve_records(const WordSource& dict,
                                   const std::string_view* accepted,
                                   std::size_t count, Loading* l) {
  // Each block is allocated once: for bytes held whole, as large as their
  // words could need (a word of L bytes and the byte after it take L + 1
  // bytes and need at most 6.5 (L + 1) bytes of record, of which only
  // those written are touched); else as the words need, counted first.
  std::size_t n = 0;
  std::size_t bytes = 0;
  const auto count_word = [&](std::string_view word) {
    const std::size_t size = suggestable_size(word);
    n += size != 0;
    bytes += size;
  };
  for (std::size_t i = 0; i < count; ++i) count_word(accepted[i]);
  // An id is an offset into the records and must fit kMaxIdBits bits, which bounds the size of the
  // whole block.
  constexpr std::size_t kMostBytes = std::size_t{1} << kMaxIdBits;
  // At most this many words, with at most 13 bytes of record for each.
  static_assert(record_size(1, true) == 13);
  // Words are at least one byte with a byte between them: 9 bytes such as `a b c d e` hold at most
  // (9 + 2) / 2 = 5 words, for which 65 bytes of records are reserved.
  const std::size_t most_words = (dict.held_size() + 2) / 2;
  // Compares by dividing, so that 13 * most_words cannot overflow. When this generous bound does
  // not fit under the limit, the words are counted exactly, as the real need may still fit.
  if (dict.held() && bytes < kMostBytes &&
      most_words < (kMostBytes - bytes) / 13) {
    n += most_words;
    bytes += 13 * most_words;
  } else {
    dict.for_each(count_word);
    if (n == 0 || bytes >= kMostBytes) return false;
  }
  records_ = static_cast<char*>(allocate(bytes));
  l->order = static_cast<std::uint32_t*>(memory_.take(4 * n));
  l->most = n;
  if (records_ == nullptr || l->order == nullptr) {
    // clear() does not know of `order`, so it is given back first.
    if (l->order != nullptr) memory_.give_back(l->order);
    clear();
    return false;
  }
  record_capacity_ = bytes;
  return true;
}

void SuggestWords::load_dictionary(const WordSource& dict, Loading* l) {
  dict.for_each([&](std::string_view word) {
    if (l->failed || suggestable_size(word) == 0) return;
    // Written before it is known to be new, because the comparison below needs its folded form; a
    // repeat leaves it uncounted.
    const std::size_t size = write_record(word);
    if (!l->by_word.made() && word_count_ > 0) {
      // The folded words in the order of compare_words.
      const std::string_view mine(records_ + record_bytes_ + kRecordHead,
                                  word.size());
      const int order_of_last = folded(l->order[word_count_ - 1]).compare(mine);
      // The first word out of order, as `ant` after `bat`, puts all words counted so far in the
      // table; add_written() then finds the repeats for the rest of the load.
      if (order_of_last > 0) {
        l->failed = !make_word_table(l);
        if (l->failed) return;
      } else if (order_of_last == 0) {
        // In `Polish`, `polish`, `Polish` all three fold alike, so the run starts at the first,
        // and the third is found there and dropped.
        for (std::size_t k = l->run_start; k < word_count_; ++k) {
          if (written(l->order[k]) == word) return;
        }
      } else {
        l->run_start = word_count_;
      }
    }
    add_written(l, word, size);
  });
}

void SuggestWords::load_accepted(const std::string_view* accepted,
                                 std::size_t count, Loading* l) {
  for (std::size_t i = 0; i < count && !l->failed; ++i) {
    // With a table the search is skipped, since add_written() looks the word up itself.
    if (suggestable_size(accepted[i]) != 0 &&
        (l->by_word.made() || find_loaded(l, accepted[i]) < 0)) {
      add_written(l, accepted[i], write_record(accepted[i]));
    }
  }
}

void SuggestWords::load_levels(const WordSource& levels, Loading* l) {
  has_levels_ = true;
  // The word of the line being read: its id, or, when it is not loaded
  // but could be added, its bytes.
  long id = -1;
  char unheld[kMaxWord];
  std::size_t unheld_size = 0;
  levels.for_each([&](std::string_view t) {
    if (l->failed) return;
    // A short run of digits is a level only when a word is waiting for one; otherwise it is looked
    // up as a word like any other token.
    bool number = !t.empty() && t.size() <= 3;
    for (unsigned char c : t) {
      if (c < '0' || c > '9') number = false;
    }
    if (number && (id >= 0 || unheld_size != 0)) {
      int size = 0;
      for (unsigned char c : t) size = 10 * size + (c - '0');
      // A level is kept in one byte in which 0 means none, so other numbers are passed over. A
      // later line for the same word replaces the level.
      if (size >= 1 && size <= 255) {
        if (id >= 0) {
          records_[id + 1] = static_cast<char>(size);
        } else if (!keep_unheld_level(std::string_view(unheld, unheld_size),
                                      size)) {
          l->failed = true;
        }
      }
      id = -1;
      unheld_size = 0;
      return;
    }
    id = t.empty() ? -1 : find_loaded(l, t);
    // Kept only for a word that add() could store later; the same test ensures that it fits in
    // `unheld`.
    unheld_size = id < 0 && suggestable_size(t) != 0 ? t.size() : 0;
    if (unheld_size != 0) std::memcpy(unheld, t.data(), unheld_size);
  });
}

// Puts the words counted so far in a new table and so switches the load to finding by hash. A
// record written but not yet counted is not entered; its caller adds it afterwards.
bool SuggestWords::make_word_table(Loading* l) {
  const std::size_t cells = OpenSet<std::uint32_t>::cells_for(l->most);
  auto* table = static_cast<std::uint32_t*>(memory_.take(4 * cells));
  if (table == nullptr) return false;
  std::memset(table, 0, 4 * cells);
  l->by_word.attach(table, cells);
  for (std::size_t k = 0; k < word_count_; ++k) {
    word_cell(*l, written(l->order[k])) = l->order[k] + 1;
  }
  return true;
}

// Appends one entry: the level, the length of the word, then its bytes, so `cat` at 35 takes 5
// bytes. Repeats are not looked for, since unheld_level() lets the last entry win.
bool SuggestWords::keep_unheld_level(std::string_view word, int size) {
  const std::size_t need = unheld_bytes_ + 2 + word.size();
  if (need > unheld_capacity_) {
    const std::size_t capacity = std::max<std::size_t>(
        need, unheld_capacity_ == 0 ? 1024 : 2 * unheld_capacity_);
    char* grown =
        unheld_levels_ == nullptr
            ? static_cast<char*>(allocate(capacity))
            : static_cast<char*>(reallocate(unheld_levels_, unheld_capacity_,
                                            unheld_bytes_, capacity));
    if (grown == nullptr) return false;
    unheld_levels_ = grown;
    unheld_capacity_ = capacity;
  }
  char* e = unheld_levels_ + unheld_bytes_;
  e[0] = static_cast<char>(size);
  e[1] = static_cast<char>(word.size());
  std::memcpy(e + 2, word.data(), word.size());
  unheld_bytes_ = need;
  return true;
}

// Reads every entry in turn, as they vary in length and have no index. Returns 0, no level, for a
// word not named.
int SuggestWords::unheld_level(std::string_view word) const {
  // The last line that names the word gives its size, as in load().
  int size = 0;
  for (std::size_t at = 0; at < unheld_bytes_;) {
    const char* e = unheld_levels_ + at;
    const auto n = static_cast<std::size_t>(static_cast<unsigned char>(e[1]));
    if (std::string_view(e + 2, n) == word) {
      size = static_cast<unsigned char>(e[0]);
    }
    at += 2 + n;
  }
  return size;
}

// Needs neither a table nor the indexes, at the price of a pass over all records; comparing
// lengths first spares most of the string comparisons.
long SuggestWords::find_by_pass(std::string_view word) const {
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    if (static_cast<std::size_t>(length(id)) == word.size() &&
        written(id) == word) {
      return static_cast<long>(id);
    }
  }
  return -1L;
}

// Makes a block larger whether it is owned or part of an image: adopted bytes are copied to a
// block of our own and the image is left as it was. On failure the pointer, flag and capacity stay
// unchanged. On success, pointers into an owned old block are no longer valid.
bool SuggestWords::grow(char** block, bool* adopted, std::size_t* capacity,
                        std::size_t used, std::size_t new_capacity) {
  char* grown;
  if (*adopted) {
    grown = static_cast<char*>(allocate(new_capacity));
    if (grown != nullptr) std::memcpy(grown, *block, used);
  } else {
    grown =
        static_cast<char*>(reallocate(*block, *capacity, used, new_capacity));
  }
  if (grown == nullptr) return false;
  *block = grown;
  *adopted = false;
  *capacity = new_capacity;
  return true;
}

// Appends a word that the caller knows to be storable and new, as add_accepted() checks. `word`
// must not point into the records, since growing gives their block back before the word is copied.
// All the room is made before anything is written, so a failure leaves the words as they were.
bool SuggestWords::add(std::string_view word, std::uint32_t* id) {
  constexpr std::size_t kMostBytes = std::size_t{1} << kMaxIdBits;
  const std::size_t size = suggestable_size(word);
  const std::size_t need = record_bytes_ + size;
  if (need >= kMostBytes) return false;
  if (need > record_capacity_ &&
      !grow(&records_, &records_adopted_, &record_capacity_, record_bytes_,
            std::min(kMostBytes, std::max(need, 2 * record_capacity_)))) {
    return false;
  }
  // Once sounds are made each new word needs its own, so room for its largest entry is ensured
  // here. Growing leaves space for at least a word of kMaxWord.
  if (sounds_made_ &&
      sound_bytes_ + most_sound_entry(static_cast<int>(word.size())) >
          sound_capacity_ &&
      !grow(&sound_block_, &sounds_adopted_, &sound_capacity_, sound_bytes_,
            std::max(sound_bytes_ + most_sound_entry(kMaxWord),
                     2 * sound_capacity_))) {
    return false;
  }
  *id = static_cast<std::uint32_t>(record_bytes_);
  write_record(word);
  // After write_record(), which zeroes the head and would erase the level; write_sound() too must
  // follow it, as it reads the folded word and fills fields of the head.
  if (has_levels_) records_[*id + 1] = static_cast<char>(unheld_level(word));
  if (sounds_made_) write_sound(*id);
  record_bytes_ = need;
  ++word_count_;
  return true;
}

// The views put in `image` point into the memory of this object, the table included, so they must
// be used or copied before the words are cleared or added to.
bool SuggestWords::make_image(SuggestWordsImage* image) {
  if (!make_sounds()) return false;
  const std::size_t cells = OpenSet<std::uint32_t>::cells_for(word_count_);
  auto* table = static_cast<std::uint32_t*>(allocate(4 * cells));
  if (table == nullptr) return false;
  std::memset(table, 0, 4 * cells);
  OpenSet<std::uint32_t> by_word;
  by_word.attach(table, cells);
  for (std::uint32_t id = 0; id < record_bytes_; id = next_record(id)) {
    // The words are already distinct, so nothing needs comparing: a test that always says no makes
    // the probe stop at an empty cell.
    by_word.probe(hash_bytes(written(id)),
                  [](std::uint32_t) { return false; }) = id + 1;
  }
  image->records = std::string_view(records_, record_bytes_);
  image->sounds = std::string_view(sound_block_, sound_bytes_);
  image->unheld_levels = std::string_view(unheld_levels_, unheld_bytes_);
  image->cells =
      std::string_view(reinterpret_cast<const char*>(table), 4 * cells);
  image->word_count = word_count_;
  image->has_levels = has_levels_;
  return true;
}

// Uses the image in place, so its memory must outlive the adopted words. Everything is checked
// before any member is set, and a refused image leaves the words empty.
bool SuggestWords::adopt(const SuggestWordsImage& image) {
  clear();
  constexpr std::size_t kMostBytes = std::size_t{1} << kMaxIdBits;
  const std::string_view r = image.records;
  const std::string_view s = image.sounds;
  // The number of cells must be a power of two because find_adopted() wraps its position with a
  // mask of `cells_ - 1`.
  const std::size_t cells = image.cells.size() / 4;
  if (r.empty() || r.size() >= kMostBytes || s.size() >= kMostBytes ||
      image.cells.size() % 4 != 0 || cells < 2 || (cells & (cells - 1)) != 0) {
    return false;
  }
  // Every record and sound entry lies within its part, so that each
  // accessor reads within the image.
  std::uint64_t count = 0;
  for (std::size_t id = 0; id < r.size(); ++count) {
    if (r.size() - id < kRecordHead) return false;
    const int n = static_cast<unsigned char>(r[id]);
    const unsigned char capitals = static_cast<unsigned char>(r[id + 2]);
    if (n < 1 || n > kMaxWord || capitals > 1) return false;
    const std::size_t size = record_size(n, capitals != 0);
    // Sizes are compared with the bytes left rather than added to `id`, so the walk can only end
    // exactly at the end of the records.
    if (r.size() - id < size) return false;
    std::uint32_t offset;
    std::memcpy(&offset, r.data() + id + 3, sizeof offset);
    if (offset >= s.size()) return false;
    const auto sound_size =
        static_cast<std::size_t>(static_cast<unsigned char>(s[offset]));
    if (sound_size > static_cast<std::size_t>(kMaxSoundString) ||
        sound_size > 2 * static_cast<std::size_t>(n) ||
        s.size() - offset - kSoundHead < sound_size) {
      return false;
    }
    id += size;
  }
  const std::string_view u = image.unheld_levels;
  for (std::size_t at = 0; at < u.size();) {
    if (u.size() - at < 2) return false;
    const auto n =
        static_cast<std::size_t>(static_cast<unsigned char>(u[at + 1]));
    if (u.size() - at - 2 < n) return false;
    at += 2 + n;
  }
  // The table must have at least two cells for each word: 5 words are refused with 8 cells and
  // accepted with 16.
  if (count != image.word_count || count * 2 > cells) return false;
  // Read only: adding a word copies what it writes to first.
  records_ = const_cast<char*>(r.data());
  // Capacity equal to the bytes used makes the first add() outgrow the block, and so copy it
  // before writing. `adopted_bytes_` keeps the image's size while the records grow, as the cells
  // name only the image's words.
  record_bytes_ = record_capacity_ = adopted_bytes_ = r.size();
  records_adopted_ = true;
  sound_block_ = const_cast<char*>(s.data());
  sound_bytes_ = sound_capacity_ = s.size();
  sounds_adopted_ = true;
  sounds_made_ = sounds_tried_ = true;
  unheld_levels_ = const_cast<char*>(u.data());
  // No flag marks these as adopted: entries are appended only during load(), which clears first.
  unheld_bytes_ = unheld_capacity_ = u.size();
  cell_bytes_ = image.cells.data();
  cells_ = cells;
  word_count_ = static_cast<std::size_t>(count);
  has_levels_ = image.has_levels;
  return true;
}

// Finds a word of the image, not one added since. The number of probes is bounded by the number of
// cells, so the search ends even without an empty cell; with nothing adopted there are no cells
// and the result is -1.
long SuggestWords::find_adopted(std::string_view word) const {
  // Not an OpenSet's probe: the cells of an image may all be full, and
  // each is checked before it is read.
  std::size_t c = hash_bytes(word) & (cells_ - 1);
  for (std::size_t probes = 0; probes < cells_; ++probes) {
    std::uint32_t cell;
    std::memcpy(&cell, cell_bytes_ + 4 * c, sizeof cell);
    if (cell == 0) return -1L;
    const std::size_t id = cell - 1;
    // A cell of a hostile image may name any byte: its record is read only
    // when it lies within the records.
    if (id < adopted_bytes_ && adopted_bytes_ - id >= kRecordHead) {
      const int n = static_cast<unsigned char>(records_[id]);
      const bool capitals = records_[id + 2] != 0;
      if (n <= kMaxWord && adopted_bytes_ - id >= record_size(n, capitals) &&
          written(static_cast<std::uint32_t>(id)) == word) {
        return static_cast<long>(id);
      }
    }
    // Goes on to the next cell, from the last one back to the first.
    c = (c + 1) & (cells_ - 1);
  }
  return -1L;
}

// Adds the accepted words that the image lacks, each once, after an adopt().
bool SuggestWords::add_accepted(const std::string_view* accepted,
                                std::size_t count) {
  // The words added here are found again by a table of their own.
  OpenSet<std::uint32_t> added;
  const std::size_t cells = OpenSet<std::uint32_t>::cells_for(count);
  if (count != 0) {
    auto* table = static_cast<std::uint32_t*>(memory_.take_zeroed(cells, 4));
    if (table == nullptr) {
      clear();
      return false;
    }
    added.attach(table, cells);
  }
  bool ok = true;
  for (std::size_t i = 0; i < count && ok; ++i) {
    const std::string_view word = accepted[i];
    if (suggestable_size(word) == 0 || find_adopted(word) >= 0) continue;
    std::uint32_t& cell = added.probe(hash_bytes(word), [&](std::uint32_t c) {
      return written(c - 1) == word;
    });
    // A nonzero cell means that the same word came earlier in `accepted`.
    if (cell != 0) continue;
    std::uint32_t id;
    ok = add(word, &id);
    // Filled only once the word is stored, since the probe reads the record that a cell names.
    if (ok) cell = id + 1;
  }
  memory_.give_back(added.cells());
  // A failure part way drops everything, the adopted words too, so false means that no words are
  // held.
  if (!ok) clear();
  return ok;
}
