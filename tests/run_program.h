// Runs a built program as a child process, the way a user would from a
// shell, and captures everything it leaves behind: standard output and
// standard error byte for byte and the exit status.
#ifndef TESTS_RUN_PROGRAM_H_
#define TESTS_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
  int status = -1;  // exit status, or 128 + signal number when killed
};

struct RunOptions {
  std::string cwd;           // working directory of the child; empty: inherited
  std::string input;         // bytes fed to standard input
  bool close_stdin = false;  // start the child with standard input closed
  std::string stdout_path;   // when set, standard output goes to this file
};

// Runs `program` with `args` (not including argv[0]) and waits for it.
RunResult run_program(const std::string& program,
                      const std::vector<std::string>& args,
                      const RunOptions& options = {});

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
  // Contents of `name`; sets *exists to false (and returns "") when missing.
  std::string read(const std::string& name, bool* exists = nullptr) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// Contents of any file, "" when it cannot be read.
std::string read_file(const std::string& path);

// `count` distinct words in the checker's order, one a line: w0000001,
// w0000002, ... (a dictionary of any size for the tests).
std::string numbered_words(int count);

}  // namespace testing_support

#endif  // TESTS_RUN_PROGRAM_H_
