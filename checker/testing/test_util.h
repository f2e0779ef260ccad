// Small helpers shared by the checker's unit tests.
#ifndef CHECKER_TESTING_TEST_UTIL_H_
#define CHECKER_TESTING_TEST_UTIL_H_

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// A file descriptor whose file holds `bytes`, read from its start; closed
// on destruction.
class BytesFile {
 public:
  explicit BytesFile(const std::string& bytes) : file_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
    lseek(fileno(file_), 0, SEEK_SET);
  }
  ~BytesFile() { std::fclose(file_); }
  BytesFile(const BytesFile&) = delete;
  BytesFile& operator=(const BytesFile&) = delete;
  int fd() const { return fileno(file_); }

 private:
  std::FILE* file_;
};

// A stream that collects what is written to it.
class CapturedOutput {
 public:
  CapturedOutput() : file_(std::tmpfile()) {}
  ~CapturedOutput() { std::fclose(file_); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  std::FILE* stream() const { return file_; }
  std::string text() const {
    std::fflush(file_);
    std::string result;
    std::rewind(file_);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
      result.append(buf, n);
    return result;
  }

 private:
  std::FILE* file_;
};

// A file in a fresh temporary directory that holds `bytes`; both are
// removed on destruction.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    char pattern[] = "/tmp/checker-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
    path_ = dir_ + "/file";
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  ~TempFile() {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

#endif  // CHECKER_TESTING_TEST_UTIL_H_
