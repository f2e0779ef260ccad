// Plumbing of the fuzz targets: how a target fails, input handed out in
// chunks, and a working directory for the programs' files. The in-memory
// descriptors and streams and the file helpers they share with the tests
// are in test_files.h.
#ifndef FUZZ_FUZZ_IO_H_
#define FUZZ_FUZZ_IO_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Ends the process with a message on standard error; libFuzzer then keeps
// the input that led here.
[[noreturn]] void fuzz_fail(const char* what);

// Hands `bytes` out in small chunks through a read function, the shape of
// the byte readers' input hooks: every call gives one chunk and no more,
// however large the reader's buffer, and 0 (the end of the input) after the
// last. The chunk sizes follow a fixed sequence seeded by `seed`, so an input
// always meets the same read edges: mostly 1 to 7 bytes, so that every kind
// of byte meets one, now and then up to 300. A plain loop in the calling
// thread: what a reader sees follows from the bytes and the seed alone.
class ChunkedInput {
 public:
  ChunkedInput(std::string_view bytes, std::size_t seed);

  // The read function; `context` is a ChunkedInput.
  static long read(void* context, unsigned char* buffer, std::size_t size);

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::uint64_t state_;
};

// Hands `bytes` out through a read function as whole as the reader's
// buffer takes them; 0 after the last.
struct WholeInput {
  std::string_view bytes;
  // The read function; `context` is a WholeInput.
  static long read(void* context, unsigned char* buffer, std::size_t size);
};

// Runs the calling code with `dir` as the working directory and goes back
// to the previous one afterwards; the programs find their files by name in
// the current directory.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  int previous_;
};

// A fresh directory for the process's files, made once.
const std::string& scratch_directory();

#endif  // FUZZ_FUZZ_IO_H_
