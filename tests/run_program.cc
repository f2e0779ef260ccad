/*
 * Runs a program as a child process with its standard streams tied to files, and provides the
 * scratch directories that this needs. run_program writes the input to a file in a TempDir, forks,
 * redirects the descriptors in the child, waits, and then reads the output files back. With files
 * in place of pipes, neither side can block on a full pipe, however large the output. The scratch
 * directory must outlive those reads; its destructor then removes it.
 */
#include "run_program.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// Seven padded digits make byte order equal numeric order up to 9999999: 12 gives "w0000012". A
// count of zero or less gives "".
std::string numbered_words(int count) {
  std::string words;
  char buf[32];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(buf, sizeof buf, "w%07d\n", i);
    words += buf;
  }
  return words;
}

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "spelltools-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  // mkdtemp has replaced the X's in place, so only now is the name final.
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give back write permission that a test may have taken away, so that
  // the whole tree can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    // Must run before the increment, which opens the directory to descend into it. Links are left
    // out because chmod would follow them and change a target outside the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      chmod(it->path().c_str(), 0700);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const {
  return path_ + "/" + name;
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file(name));
}

std::string TempDir::read(const std::string& name, bool* exists) const {
  std::ifstream in(file(name), std::ios::binary);
  if (exists != nullptr) *exists = static_cast<bool>(in);
  if (!in) return "";
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// lstat does not follow links, so a dangling symlink exists too.
bool TempDir::exists(const std::string& name) const {
  struct stat st;
  return lstat(file(name).c_str(), &st) == 0;
}

RunResult run_program(const std::string& program,
                      const std::vector<std::string>& args,
                      const RunOptions& options) {
  TempDir scratch;
  const std::string in_path = scratch.file("stdin");
  const std::string out_path = options.stdout_path.empty()
                                   ? scratch.file("stdout")
                                   : options.stdout_path;
  const std::string err_path = scratch.file("stderr");
  scratch.write("stdin", options.input);

  std::vector<std::string> argv_storage;
  argv_storage.push_back(program);
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer to the strings in argv_storage, which must not change from here on.
  for (auto& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // _exit skips destructors; otherwise the child would delete the scratch directory its parent
    // still uses.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.close_stdin) {
      close(0);
    } else {
      int in = open(in_path.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(126);
      close(in);
    }
    // Opened after the chdir, so a relative stdout_path is taken from options.cwd.
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(126);
    }
    // With close_stdin, open may have returned the free descriptor 0; this closes it again.
    close(out);
    close(err);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  RunResult result;
  if (WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    // As shells report it: signal 9 gives 137.
    result.status = 128 + WTERMSIG(wstatus);
  }
  if (options.stdout_path.empty()) result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

}  // namespace testing_support
