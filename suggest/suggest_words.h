// The words the suggester chooses from, loaded once into compact memory:
// each word's record in one block of bytes (the word folded and, when it
// has capitals, as written, and its commonness, the SCOWL size of a
// `FILE.levels` side file, smaller is more common). A word is known by the
// offset of its record, its id, so that one read finds all of it. Each
// word's sound-alike string and key are worked out when first needed, in a
// block of their own. Words added after the load (add) go after the
// others, their records and sound entries in blocks grown to hold them.
//
// All memory comes from a Memory (base/allocator.h), in blocks that are
// given back together; the indexes over the words take theirs from here
// too.
#ifndef SUGGEST_SUGGEST_WORDS_H_
#define SUGGEST_SUGGEST_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/allocator.h"
#include "checker/checker_limits.h"
#include "suggest/sound_string.h"
#include "suggest/word_source.h"

// The words held, laid out to be kept in a file made ahead of time and
// used where it lies (mapped): the records, the sound entries, the
// commonness of the words the levels name but the words lack, and a hash
// table of the words as written (`cell_count` cells of 4 bytes, each a
// word's id + 1, 0 when empty; a power of two), found by hash_bytes.
struct SuggestWordsImage {
  std::string_view records;
  std::string_view sounds;
  std::string_view unheld_levels;
  std::string_view cells;
  std::uint64_t word_count = 0;
  bool has_levels = false;
};

class SuggestWords {
 public:
  explicit SuggestWords(const Memory& memory) : memory_(memory) {}
  ~SuggestWords() { clear(); }
  SuggestWords(const SuggestWords&) = delete;
  SuggestWords& operator=(const SuggestWords&) = delete;

  // Loads, in place of the words held, the words of `dict` (tokens that
  // are not 1 to kMaxWord letters and digits are left out), the `count`
  // words of `accepted`, each once, and the commonness of the `WORD SIZE`
  // lines of `levels` when given. Returns false, with no words held, when
  // memory is short, when no token is a word, or when the records would
  // take 2^kMaxIdBits bytes or more.
  bool load(const WordSource& dict, const std::string_view* accepted,
            std::size_t count, const WordSource* levels);
  // Whether `word` would be held: 1 to kMaxWord letters and digits.
  static bool suggestable(std::string_view word) {
    return suggestable_size(word) != 0;
  }
  // The id of the word written `word`, by a pass over the records; -1
  // when it is not held.
  long find_by_pass(std::string_view word) const;
  // Adds `word` after the words held, as load() would have added it last:
  // with the commonness that the levels gave it, and its sound string when
  // the sounds are made. Sets `*id`. Returns false, with the words as they
  // were, when memory is short or the records would take 2^kMaxIdBits
  // bytes.
  // REQUIRES: suggestable(word), and no word written `word` is held.
  bool add(std::string_view word, std::uint32_t* id);
  // Gives back every block; no words are held after.
  void clear();

  // The words held as an image, its table of words made in a block of
  // this memory (valid while the words are held and not added to); false
  // when memory is short or the sounds cannot be made.
  bool make_image(SuggestWordsImage* image);
  // Holds, in place of the words held, the words of `image` where they lie
  // (the bytes outlive the words or the next load), as load() held them;
  // they are copied to memory of their own when a word is added. Returns
  // false, with no words held, when the image is not one that make_image()
  // could have made: any bytes are read within it.
  bool adopt(const SuggestWordsImage& image);
  // Adds the `count` words of `accepted` after the words held, each once
  // and only when not held, as load() adds them after the dictionary's;
  // false, with no words held, when memory is short or the records would
  // take 2^kMaxIdBits bytes or more.
  bool add_accepted(const std::string_view* accepted, std::size_t count);

  // A block of `bytes` from the memory, given back by clear(); nullptr
  // when there is none.
  void* allocate(std::size_t bytes);
  // How many blocks are held, and their bytes.
  int block_count() const { return block_count_; }
  std::size_t memory_bytes() const { return memory_bytes_; }
  // Moves the first `used` bytes of the block `block` of `bytes` bytes
  // into a new block of `new_bytes` (more), given back by clear() in its
  // place; nullptr, with `block` as it was, when there is no memory for it.
  void* reallocate(void* block, std::size_t bytes, std::size_t used,
                   std::size_t new_bytes);
  // Frees the blocks allocated after the first `kept_blocks`, which held
  // `kept_bytes`.
  void release_after(int kept_blocks, std::size_t kept_bytes);

  std::size_t word_count() const { return word_count_; }
  bool has_levels() const { return has_levels_; }
  // The ids run from 0 to end(), each word's after the one before:
  // for (id = 0; id < end(); id = next_record(id)).
  std::uint32_t end() const {
    return static_cast<std::uint32_t>(record_bytes_);
  }
  std::uint32_t next_record(std::uint32_t id) const {
    return id + static_cast<std::uint32_t>(
                    record_size(length(id), records_[id + 2] != 0));
  }
  // Ids (record offsets) take at most this many bits of an index entry.
  static constexpr int kMaxIdBits = 26;
  // The first byte of the record of `id`, for prefetching.
  const char* record(std::uint32_t id) const { return records_ + id; }

  // The parts of the record of word `id`.
  int length(std::uint32_t id) const {
    return static_cast<unsigned char>(records_[id]);
  }
  int level(std::uint32_t id) const {
    return static_cast<unsigned char>(records_[id + 1]);
  }
  std::string_view folded(std::uint32_t id) const {
    return std::string_view(records_ + id + kRecordHead,
                            static_cast<std::size_t>(length(id)));
  }
  std::string_view written(std::uint32_t id) const {
    const auto n = static_cast<std::size_t>(length(id));
    return std::string_view(
        records_ + id + kRecordHead + (records_[id + 2] ? n : 0), n);
  }

  // Works out the sound string and key of every record, once; false when
  // the memory for them cannot be had.
  bool make_sounds();
  bool sounds_made() const { return sounds_made_; }
  // REQUIRES: sounds_made().
  std::uint32_t sound_key(std::uint32_t id) const {
    std::uint32_t key;
    std::memcpy(&key, records_ + id + 7, sizeof key);
    return key;
  }
  // REQUIRES: sounds_made().
  std::string_view sound(std::uint32_t id) const {
    const char* e = sound_entry(id);
    return std::string_view(e + kSoundHead, static_cast<unsigned char>(e[0]));
  }
  // Whether word `id` has the sound string `sound` (whose sound key is
  // `key`).
  bool sounds_as(std::uint32_t id, std::string_view sound_string,
                 std::uint32_t key) const {
    if (sounds_made_) return sound_key(id) == key && sound(id) == sound_string;
    return has_sound_string(folded(id), sound_string);
  }

 private:
  // A record: the word's length, its SCOWL size, whether it has capitals, the
  // offset of its sound entry (4 bytes), its sound key (4 bytes, beside the
  // rest for the ranking), then the folded word and, when it has capitals,
  // the word as written. A sound entry: the length of the sound string, the
  // sound string (two symbols a letter at most).
  static constexpr std::size_t kRecordHead = 11;
  static constexpr std::size_t record_size(int length, bool capitals) {
    return kRecordHead +
           static_cast<std::size_t>(capitals ? 2 * length : length);
  }
  static constexpr std::size_t kSoundHead = 1;
  static constexpr std::size_t most_sound_entry(int length) {
    return kSoundHead + 2 * static_cast<std::size_t>(length);
  }

  // The sound entry of word `id`.
  // REQUIRES: sounds_made_.
  const char* sound_entry(std::uint32_t id) const {
    std::uint32_t offset;
    std::memcpy(&offset, records_ + id + 3, sizeof offset);
    return sound_block_ + offset;
  }
  // The size of the record of `word`, or 0 when it is not suggestable.
  static std::size_t suggestable_size(std::string_view word);
  // Writes the record of `word` after the last one, not yet counted as a
  // record; returns its size.
  std::size_t write_record(std::string_view word);
  // Writes the sound entry of record `id` after the last one.
  // REQUIRES: room for most_sound_entry(length(id)) bytes there.
  void write_sound(std::uint32_t id);

  // The stages of load(), over the state of one load.
  struct Loading;
  bool reserve_records(const WordSource& dict, const std::string_view* accepted,
                       std::size_t count, Loading* l);
  void load_dictionary(const WordSource& dict, Loading* l);
  void load_accepted(const std::string_view* accepted, std::size_t count,
                     Loading* l);
  void load_levels(const WordSource& levels, Loading* l);
  // The loaded words in a hash table, from the first one out of order.
  bool make_word_table(Loading* l);
  // The cell of `word` in the table: its id + 1, or 0 where it would go.
  std::uint32_t& word_cell(const Loading& l, std::string_view word) const;
  // The id of the word written `word` among the dictionary's words in
  // their order, or -1.
  long find_in_order(Loading* l, std::string_view word) const;
  // The id of `word` among all words loaded, or -1.
  long find_loaded(Loading* l, std::string_view word) const;
  // The id of the word written `word` in the table of an adopted image,
  // or -1.
  long find_adopted(std::string_view word) const;
  // Moves the first `used` bytes of the block `*block` of `*capacity`
  // bytes into a block of `new_capacity`; a block that lies in an adopted
  // image (`*adopted`) is copied and left where it lies. False, with the
  // block as it was, when memory is short.
  bool grow(char** block, bool* adopted, std::size_t* capacity,
            std::size_t used, std::size_t new_capacity);
  // Counts the record written at the end (`size` bytes, of `word`) as
  // loaded unless the table holds the word.
  void add_written(Loading* l, std::string_view word, std::size_t size);
  // Keeps the commonness `size` of `word`, which the levels name but the
  // words loaded lack, for add(); false when memory is short.
  bool keep_unheld_level(std::string_view word, int size);
  // The commonness the levels gave `word` among those of
  // keep_unheld_level(), 0 when none.
  int unheld_level(std::string_view word) const;

  Memory memory_;
  // Every block allocated, for clear().
  void** blocks_ = nullptr;
  int block_count_ = 0;
  int block_capacity_ = 0;
  std::size_t memory_bytes_ = 0;

  std::size_t word_count_ = 0;
  // The records; a word's id is the offset of its record.
  char* records_ = nullptr;
  std::size_t record_bytes_ = 0;
  std::size_t record_capacity_ = 0;
  bool has_levels_ = false;
  // Whether the records and the sound entries lie in an adopted image.
  bool records_adopted_ = false;
  bool sounds_adopted_ = false;
  // The table of words of an adopted image: cells_ cells at cell_bytes_.
  const char* cell_bytes_ = nullptr;
  std::size_t cells_ = 0;
  // The bytes of the adopted records: the words added after start there.
  std::size_t adopted_bytes_ = 0;
  bool sounds_made_ = false;
  bool sounds_tried_ = false;
  // The sound entries, when made.
  char* sound_block_ = nullptr;
  std::size_t sound_bytes_ = 0;
  std::size_t sound_capacity_ = 0;
  // The words the levels name that were not loaded, for add(): each its
  // commonness, its length and its bytes.
  char* unheld_levels_ = nullptr;
  std::size_t unheld_bytes_ = 0;
  std::size_t unheld_capacity_ = 0;
};

#endif  // SUGGEST_SUGGEST_WORDS_H_
