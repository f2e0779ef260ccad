// The suggester's words kept in a file made ahead of time (FILE.suggest
// beside the dictionary FILE), so that a run maps them where they lie
// instead of loading them from the dictionary's text.
//
// The file holds a header, then the parts of a SuggestWordsImage. The
// header names what the words were made from: the size and
// hash_many_bytes of the dictionary's bytes and of its levels' (or that
// there were none), so that a file made from other bytes is not used, and
// the hash of the parts, so that a file whose bytes have changed since is
// not used either. Its
// numbers are in the byte order of the machine that made it; a file of
// another order does not match.
#ifndef SUGGEST_SUGGEST_IMAGE_FILE_H_
#define SUGGEST_SUGGEST_IMAGE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "suggest/suggest_words.h"

// The bytes the words were made from.
struct SuggestSources {
  std::string_view dict;
  std::string_view levels;
  bool has_levels = false;
};

// Writes `image`, made from `sources`, to `path`: to a temporary file in
// its directory renamed over it when whole, so that no reader sees half a
// file. False, with errno set and no file left, when it cannot be written.
bool save_suggest_image(const char* path, const SuggestWordsImage& image,
                        const SuggestSources& sources);

class MappedSuggestImage {
 public:
  // The parts of the file after the header: records, sounds, unheld
  // levels, cells.
  static constexpr int kParts = 4;

  MappedSuggestImage() = default;
  ~MappedSuggestImage() { unmap(); }
  MappedSuggestImage(const MappedSuggestImage&) = delete;
  MappedSuggestImage& operator=(const MappedSuggestImage&) = delete;

  // Maps the file `path`; true when it is a regular file whose header is
  // whole, names parts that lie within it, and names `sources`. The parts
  // themselves are checked by SuggestWords::adopt. The reads of the
  // mapping are to be guarded (call_guarding_mapping), as the file may be
  // cut short under it.
  bool map(const char* path, const SuggestSources& sources);
  void unmap();
  bool mapped() const { return map_ != nullptr; }
  // Whether the parts hold the bytes they were written with (read from
  // the mapping: to be guarded).
  bool intact() const;

  // The mapped bytes, for the guard.
  const void* data() const { return map_; }
  std::size_t size() const { return size_; }
  // REQUIRES: mapped().
  const SuggestWordsImage& image() const { return image_; }

 private:
  // Reads the header of a file of `size` bytes: the parts' offsets and
  // sizes, the count of words and whether there are levels; false when it
  // does not match.
  bool read_header(const char* header, std::uint64_t size,
                   const SuggestSources& sources);

  std::size_t part_at_[kParts] = {};
  std::size_t part_size_[kParts] = {};
  void* map_ = nullptr;
  std::size_t size_ = 0;
  SuggestWordsImage image_;
  std::uint64_t parts_hash_ = 0;
};

#endif  // SUGGEST_SUGGEST_IMAGE_FILE_H_
