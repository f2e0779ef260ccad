/*
 * Gives the fuzz targets their failure exit, two read functions and a place for files. Each read
 * function keeps its position in the object passed as context, so one object serves one pass.
 * InDirectory moves the whole process, not just the calling thread.
 */
#include "fuzz/fuzz_io.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

void fuzz_fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  // abort runs no exit handlers, so a failed run leaves its scratch directory behind.
  std::abort();
}

ChunkedInput::ChunkedInput(std::string_view bytes, std::size_t seed)
    : bytes_(bytes), state_(seed * 0x9E3779B97F4A7C15u + 1) {}

long ChunkedInput::read(void* context, unsigned char* buffer,
                        std::size_t size) {
  auto* input = static_cast<ChunkedInput*>(context);
  const std::size_t left = input->bytes_.size() - input->pos_;
  if (left == 0 || size == 0) return 0;
  std::uint64_t& x = input->state_;
  x = x * 6364136223846793005u + 1442695040888963407u;
  std::size_t chunk = 1 + (x >> 33) % 7;
  if ((x >> 20) % 8 == 0) chunk = 1 + (x >> 40) % 300;
  // Neither left nor size is 0 here, so the result stays at least 1 and cannot pass for the end: a
  // draw of 5 with 2 bytes left gives 2.
  chunk = std::min({chunk, left, size});
  std::memcpy(buffer, input->bytes_.data() + input->pos_, chunk);
  input->pos_ += chunk;
  return static_cast<long>(chunk);
}

InDirectory::InDirectory(const std::string& dir)
    : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (previous_ < 0 || chdir(dir.c_str()) != 0) fuzz_fail("chdir");
}

InDirectory::~InDirectory() {
  if (fchdir(previous_) != 0) fuzz_fail("fchdir");
  close(previous_);
}

const std::string& scratch_directory() {
  // Never destroyed, so that the exit handler that removes the directory
  // can still name it.
  static const std::string* const dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "spelltools-fuzz-XXXXXX")
            .string();
    // mkdtemp replaces the X characters in pattern itself, so the copy below holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) fuzz_fail("mkdtemp");
    return new std::string(pattern);
  }();
  static const bool cleanup_registered = [] {
    return std::atexit([] {
             std::error_code ec;
             std::filesystem::remove_all(*dir, ec);
           }) == 0;
  }();
  (void)cleanup_registered;
  return *dir;
}

long WholeInput::read(void* context, unsigned char* buffer, std::size_t size) {
  auto* input = static_cast<WholeInput*>(context);
  const std::size_t n = size < input->bytes.size() ? size : input->bytes.size();
  std::memcpy(buffer, input->bytes.data(), n);
  // Once the view is empty, n is 0, which ends the input.
  input->bytes.remove_prefix(n);
  return static_cast<long>(n);
}
