/*
 * Saves the suggester's words as a header followed by four padded parts, and maps such a file
 * back. Saving works out all the offsets and hashes first, then writes a temporary file and
 * renames it into place. Mapping reads and checks the header before it maps anything, then points
 * the views of image_ into the mapping, so they last only until unmap. Hashing the parts is left
 * to intact, since it reads every one of their bytes. Writer and reader share the field order
 * below, so a change to it changes the file format.
 */
#include "suggest/suggest_image_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/hash.h"

namespace {

constexpr char kMagic[8] = {'S', 'P', 'S', 'U', 'G', 'G', '0', '1'};
// Read back in another byte order, this number differs.
constexpr std::uint64_t kByteOrder = 0x0102030405060708ull;
// Stored as the size when there are no levels, which keeps that case apart from levels of 0 bytes.
constexpr std::uint64_t kNoLevels = ~std::uint64_t{0};
constexpr int kParts = MappedSuggestImage::kParts;

// The header: kMagic, then these numbers, then the parts, each at an
// offset that is a multiple of 8.
enum Field {
  // Each part's offset and size must stay next to each other, in the order of the parts arrays,
  // because the loops index them as kRecordsAt + 2 * i: part 2 is at kUnheldAt.
  kOrder,
  kDictSize,
  kDictHash,
  kLevelsSize,
  kLevelsHash,
  kWordCount,
  kHasLevels,
  kRecordsAt,
  kRecordsSize,
  kSoundsAt,
  kSoundsSize,
  kUnheldAt,
  kUnheldSize,
  kCellsAt,
  kCellsSize,
  kPartsHash,
  kFieldCount
};
constexpr std::size_t kHeaderBytes = sizeof kMagic + 8 * kFieldCount;

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
std::uint64_t padded(std::uint64_t n) { return (n + 7) & ~std::uint64_t{7}; }

// Each hash is mixed into the one before, so the order of the parts counts. The padding between
// them is not covered.
std::uint64_t hash_of_parts(const std::string_view* parts) {
  std::uint64_t h = 0;
  for (int i = 0; i < kParts; ++i) h = mix(h ^ hash_many_bytes(parts[i]));
  return h;
}

// A write may take fewer bytes than asked or be interrupted by a signal, so this goes on until all
// are written.
bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

bool save_suggest_image(const char* path, const SuggestWordsImage& image,
                        const SuggestSources& sources) {
  std::uint64_t f[kFieldCount] = {};
  f[kOrder] = kByteOrder;
  f[kDictSize] = sources.dict.size();
  f[kDictHash] = hash_many_bytes(sources.dict);
  f[kLevelsSize] = sources.has_levels ? sources.levels.size() : kNoLevels;
  f[kLevelsHash] = sources.has_levels ? hash_many_bytes(sources.levels) : 0;
  f[kWordCount] = image.word_count;
  f[kHasLevels] = image.has_levels;
  const std::string_view parts[kParts] = {image.records, image.sounds,
                                          image.unheld_levels, image.cells};
  std::uint64_t at = padded(kHeaderBytes);
  for (int i = 0; i < kParts; ++i) {
    f[kRecordsAt + 2 * i] = at;
    f[kRecordsSize + 2 * i] = parts[i].size();
    at = padded(at + parts[i].size());
  }
  f[kPartsHash] = hash_of_parts(parts);

  const std::size_t n = std::strlen(path);
  // The suffix is 7 characters and its NUL, hence the 8. With the path as prefix the temporary
  // file lies in the same directory, where rename can replace the target in one step.
  char* temp = static_cast<char*>(std::malloc(n + 8));
  if (temp == nullptr) return false;
  std::memcpy(temp, path, n);
  std::memcpy(temp + n, ".XXXXXX", 8);
  const int fd = ::mkstemp(temp);
  if (fd < 0) {
    std::free(temp);
    return false;
  }
  static constexpr char kZeros[8] = {};
  bool ok = write_all(fd, kMagic, sizeof kMagic) &&
            write_all(fd, reinterpret_cast<const char*>(f), sizeof f) &&
            write_all(fd, kZeros, padded(kHeaderBytes) - kHeaderBytes);
  for (int i = 0; i < kParts && ok; ++i) {
    ok = write_all(fd, parts[i].data(), parts[i].size()) &&
         write_all(fd, kZeros, padded(parts[i].size()) - parts[i].size());
  }
  // mkstemp makes the file readable by its owner alone.
  ok = ok && ::fchmod(fd, 0644) == 0;
  const int saved = errno;
  // close stands first so that it runs even after a failed write; its own failure also counts, as
  // it can report a write that did not reach the file.
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp, path) == 0;
  if (!ok) {
    // Taken before unlink, which may set errno itself.
    const int error = errno != 0 ? errno : saved;
    ::unlink(temp);
    errno = error;
  }
  std::free(temp);
  return ok;
}

bool MappedSuggestImage::map(const char* path, const SuggestSources& sources) {
  unmap();
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The header is read, not mapped, so that only the parts' reads need a
  // guard.
  char header[kHeaderBytes];
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size < static_cast<off_t>(kHeaderBytes) ||
      ::pread(fd, header, sizeof header, 0) !=
          static_cast<ssize_t>(sizeof header) ||
      !read_header(header, static_cast<std::uint64_t>(st.st_size), sources)) {
    ::close(fd);
    return false;
  }
  size_ = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) {
    // read_header has already filled in the word count and the levels flag, so they are cleared
    // again.
    size_ = 0;
    image_ = SuggestWordsImage();
    return false;
  }
  map_ = map;
  const char* bytes = static_cast<const char*>(map_);
  std::string_view* parts[kParts] = {&image_.records, &image_.sounds,
                                     &image_.unheld_levels, &image_.cells};
  for (int i = 0; i < kParts; ++i) {
    *parts[i] = std::string_view(bytes + part_at_[i], part_size_[i]);
  }
  return true;
}

bool MappedSuggestImage::read_header(const char* header, std::uint64_t size,
                                     const SuggestSources& sources) {
  std::uint64_t f[kFieldCount];
  std::memcpy(f, header + sizeof kMagic, sizeof f);
  // The cheap comparisons come first: the dictionary and the levels are hashed only when their
  // sizes agree.
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0 ||
      f[kOrder] != kByteOrder || f[kHasLevels] > 1 ||
      f[kDictSize] != sources.dict.size() ||
      f[kLevelsSize] !=
          (sources.has_levels ? sources.levels.size() : kNoLevels) ||
      f[kDictHash] != hash_many_bytes(sources.dict) ||
      (sources.has_levels &&
       f[kLevelsHash] != hash_many_bytes(sources.levels))) {
    return false;
  }
  for (int i = 0; i < kParts; ++i) {
    const std::uint64_t at = f[kRecordsAt + 2 * i];
    const std::uint64_t part_size = f[kRecordsSize + 2 * i];
    // Subtracting avoids a sum that could wrap, and the first test keeps size - at from doing so.
    // With size 100 and at 96, a part of 8 bytes is refused, as only 4 remain.
    if (at > size || part_size > size - at) return false;
    part_at_[i] = static_cast<std::size_t>(at);
    part_size_[i] = static_cast<std::size_t>(part_size);
  }
  image_.word_count = f[kWordCount];
  image_.has_levels = f[kHasLevels] != 0;
  parts_hash_ = f[kPartsHash];
  return true;
}

bool MappedSuggestImage::intact() const {
  const std::string_view parts[kParts] = {image_.records, image_.sounds,
                                          image_.unheld_levels, image_.cells};
  return map_ != nullptr && hash_of_parts(parts) == parts_hash_;
}

void MappedSuggestImage::unmap() {
  if (map_ != nullptr) ::munmap(map_, size_);
  map_ = nullptr;
  size_ = 0;
  // The views would otherwise point into memory no longer mapped.
  image_ = SuggestWordsImage();
}
