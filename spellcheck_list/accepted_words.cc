#include "accepted_words.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_buffer.h"
#include "checker_limits.h"
#include "checker_words.h"

namespace {

bool is_blank(char c) { return is_space_byte(static_cast<unsigned char>(c)); }

// `line` without the white space around it (a carriage return included,
// so that a list with CRLF line ends reads as any other).
std::string_view trim(std::string_view line) {
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  return line;
}

bool all_word_bytes(std::string_view text) {
  for (const char c : text) {
    if (!is_word_byte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

AcceptedWords::AddResult AcceptedWords::add(std::string_view word) {
  if (word.empty() || word.size() > static_cast<std::size_t>(kMaxWord) ||
      !all_word_bytes(word)) {
    return kNotAWord;
  }
  switch (words_.insert(word)) {
    case UniqueWords::kAdded:
      return kAdded;
    case UniqueWords::kSeen:
      return kPresent;
    case UniqueWords::kNoMemory:
      return kNoMemory;
  }
  return kNoMemory;
}

bool AcceptedWords::take_line(std::uint64_t number, std::string_view line,
                              LineFunction bad_line, void* context) {
  const std::string_view text = trim(line);
  if (text.empty() || text.front() == '#') return true;
  if (!all_word_bytes(text)) {
    bad_line(context, number, text, LineProblem::kNotAWord);
    return true;
  }
  if (text.size() > static_cast<std::size_t>(kMaxWord)) {
    bad_line(context, number, text, LineProblem::kTooLong);
    return true;
  }
  return words_.insert(text) != UniqueWords::kNoMemory;
}

int AcceptedWords::load(ByteReader::ReadFunction read, void* read_context,
                        LineFunction bad_line, void* context) {
  char block[16 * 1024];
  // A line that runs across blocks, put together.
  ByteBuffer partial;
  std::uint64_t number = 0;
  for (;;) {
    const long n = read(read_context, reinterpret_cast<unsigned char*>(block),
                        sizeof block);
    if (n < 0) return errno;
    if (n == 0) break;
    std::string_view rest(block, static_cast<std::size_t>(n));
    for (;;) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos) {
        if (!partial.append(rest.data(), rest.size())) return ENOMEM;
        break;
      }
      std::string_view line(rest.data(), end);
      if (partial.size() > 0) {
        if (!partial.append(line.data(), line.size())) return ENOMEM;
        line = partial.view();
      }
      if (!take_line(++number, line, bad_line, context)) return ENOMEM;
      partial.clear();
      rest.remove_prefix(end + 1);
    }
  }
  if (partial.size() > 0 &&
      !take_line(++number, partial.view(), bad_line, context)) {
    return ENOMEM;
  }
  return 0;
}

int AcceptedWords::load(const char* path, LineFunction bad_line,
                        void* context) {
  int fd = open_input_file(path);
  if (fd < 0) return errno;
  // A list of words of eight bytes and more on average, without growing
  // the table while it is read.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    words_.reserve(words_.size() + static_cast<std::size_t>(st.st_size) / 8);
  }
  const int error = load(read_fd, &fd, bad_line, context);
  close(fd);
  return error;
}
