// Files and descriptors for the tests and the fuzz targets: temporary
// directories that clean up after themselves, whole files read and
// written, and descriptors and streams that live in memory. A helper that
// cannot do its job (no temporary directory, a write that fails) throws
// std::runtime_error: the test that called it fails, and a fuzz target
// ends with the message.
#ifndef TESTS_SUPPORT_TEST_FILES_H_
#define TESTS_SUPPORT_TEST_FILES_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A fresh empty directory that is removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Path of `name` inside the directory.
  std::string file(const std::string& name) const;
  // Writes `bytes` to `name` inside the directory, replacing it.
  void write(const std::string& name, const std::string& bytes) const;
  // write(), then the file's path.
  std::string add(const std::string& name, const std::string& bytes) const;
  // Contents of `name`; sets *exists to false (and returns "") when missing.
  std::string read(const std::string& name, bool* exists = nullptr) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// Contents of any file, "" when it cannot be read.
std::string read_file(const std::string& path);

// Writes `bytes` to the file `path`, replacing it.
void write_file(const std::string& path, std::string_view bytes);

// A file descriptor that reads `bytes` from their start and then the end of
// the input: an anonymous in-memory file, closed by the caller.
int memory_file(std::string_view bytes);

// A descriptor from memory_file that is closed on destruction.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : fd_(memory_file(bytes)) {}
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Everything `fd` holds, read from its start.
std::string read_all(int fd);

// A stdio stream that collects what is written to it in memory, with a
// descriptor of its own (fileno), so that code writing to a descriptor can
// be captured too.
class MemoryStream {
 public:
  MemoryStream();
  ~MemoryStream();
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::FILE* file() const { return file_; }
  // What has been written so far.
  std::string contents();

 private:
  std::FILE* file_;
};

// `count` distinct words in the checker's order, one a line: w0000001,
// w0000002, ... or from w<first> on, seven digits each (a dictionary of any
// size for the tests).
std::string numbered_words(int count, int first = 1);

// The words, each followed by a line feed.
std::string lines_of(const std::vector<std::string>& words);

}  // namespace testing_support

#endif  // TESTS_SUPPORT_TEST_FILES_H_
