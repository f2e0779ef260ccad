// The settings of a project: the file .spellcheckrc at the top of the work
// tree of git that the current folder lies in, or in the current folder
// outside one. It holds long options of the command line, one a line
// (`--exclude-dir=vendor`, `--accept=docs/words.txt`,
// `--mode=markdown:*.txt`), read before those of the command line; blank
// lines and lines whose first byte that is not blank is `#` are skipped,
// blanks around an option ignored. A file named by --dict or --accept
// there is found from the file's folder.
#ifndef SPELLCHECK_LIST_CONFIG_FILE_H_
#define SPELLCHECK_LIST_CONFIG_FILE_H_

#include <cstddef>
#include <cstdint>

#include "base/byte_buffer.h"

// The name of a project's file of settings.
inline constexpr char kConfigName[] = ".spellcheckrc";

class ConfigFile {
 public:
  ConfigFile() = default;
  ~ConfigFile();
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  // Finds and reads the run's file of settings. Returns 0, also when there
  // is none, or the errno of one that is there but cannot be read.
  int read();
  // Finds and reads the file of settings of the folder `folder`: the one at
  // the top of its work tree, or in `folder` outside one; a file it names
  // is found from that folder. Returns as read() does.
  int read_for(const char* folder);

  // The file's path as it is told ("" before read()).
  const char* path() const { return path_ == nullptr ? "" : path_; }
  // The options read, in their order, each with the number of its line.
  int option_count() const { return static_cast<int>(count_); }
  char* option(int i) const { return options_[i]; }
  std::uint64_t line(int i) const { return lines_[i]; }

 private:
  // Takes the option `text` of line `number`, found from `folder` when it
  // names a file (nullptr: the current folder). False when memory is
  // short.
  bool take(const char* text, std::size_t size, std::uint64_t number,
            const char* folder);
  // Reads the .spellcheckrc of the folder `top` (nullptr: the current
  // folder), naming files from `folder` (nullptr: as they are).
  int read_at(const char* top, const char* folder);

  char* path_ = nullptr;
  ByteBuffer store_;  // the options, each followed by a zero byte
  std::size_t* starts_ = nullptr;
  std::uint64_t* lines_ = nullptr;
  char** options_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};

#endif  // SPELLCHECK_LIST_CONFIG_FILE_H_
