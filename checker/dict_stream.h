// The dictionary `dict`, held as its stored bytes for the whole run, and
// the white-space-delimited word read over such bytes.
//
// Offsets are positions in the stored bytes: a carriage return and line
// feed count two bytes, so an offset written to `dictdx` finds the same word
// again whatever the line ends of `dict` are.
#ifndef CHECKER_DICT_STREAM_H_
#define CHECKER_DICT_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The six white-space bytes of the checker's files: 0x09-0x0D and 0x20.
constexpr bool is_space_byte(unsigned char c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

// The part of a white-space-delimited token that counts as the word: a NUL
// byte ends a word as stored and compared, although a read moves past the
// whole token.
std::string_view word_of_token(std::string_view token);

class DictStream {
 public:
  DictStream() = default;
  ~DictStream();
  DictStream(const DictStream&) = delete;
  DictStream& operator=(const DictStream&) = delete;

  // Opens the file `name` and takes its bytes: a regular file is mapped,
  // anything else readable (a pipe, a device) is read to its end. Returns
  // false when it cannot be opened or is a directory.
  bool open(const char* name);
  // Uses `bytes` as the dictionary's contents (for tests and tools).
  void assign(std::string bytes);

  std::string_view bytes() const { return {data_, size_}; }
  // A number that no other contents of any DictStream of this process
  // share: it changes with every open and assign, so that data derived
  // from the bytes can tell when they were replaced.
  std::uint64_t id() const { return id_; }

 private:
  void release();

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::uint64_t id_ = 0;
  void* map_ = nullptr;  // set when data_ is a mapping of map_size_ bytes
  std::size_t map_size_ = 0;
  std::string owned_;
};

// Reads the next white-space-delimited token of `bytes` from `*pos`: skips
// white space, then takes bytes up to the next white-space byte or the end.
// `*pos` is left on the byte that ended the token. Returns false, with
// `*pos` at the end, when the bytes end before a token begins.
inline bool read_token(std::string_view bytes, std::uint64_t* pos,
                       std::string_view* token) {
  std::uint64_t p = *pos;
  const std::uint64_t n = bytes.size();
  while (p < n && is_space_byte(static_cast<unsigned char>(bytes[p]))) ++p;
  if (p >= n) {
    *pos = n;
    return false;
  }
  const std::uint64_t start = p;
  while (p < n && !is_space_byte(static_cast<unsigned char>(bytes[p]))) ++p;
  *token = bytes.substr(start, p - start);
  *pos = p;
  return true;
}

#endif  // CHECKER_DICT_STREAM_H_
