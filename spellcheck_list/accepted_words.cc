#include "spellcheck_list/accepted_words.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/line_pieces.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "spellcheck_list/case_rules.h"

namespace {

bool is_blank(char c) { return is_space_byte(static_cast<unsigned char>(c)); }

bool all_word_bytes(std::string_view text) {
  for (const char c : text) {
    if (!is_word_byte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

// One line of a list, taken a piece at a time in bounded memory however
// long it runs: its text is what lies between the blanks around it (a
// carriage return among them, so that a list with CRLF line ends reads as
// any other), of which the first kMaxShownLine bytes are kept, enough for
// any word and for the message on a line that is none.
class AcceptedWords::ListLine {
 public:
  // Takes the next bytes of the line, which hold no line feed.
  void add(std::string_view piece) {
    for (const char c : piece) {
      if (comment_ || (!word_bytes_ && kept_size_ == sizeof kept_)) return;
      const bool blank = is_blank(c);
      if (size_ == 0) {
        if (blank) continue;
        if (c == '#') {
          comment_ = true;
          return;
        }
      }
      if (kept_size_ < sizeof kept_) kept_[kept_size_++] = c;
      ++size_;
      if (!blank) {
        // Blanks within the text make it no word, as other bytes do.
        if (text_size_ != size_ - 1 ||
            !is_word_byte(static_cast<unsigned char>(c))) {
          word_bytes_ = false;
        }
        text_size_ = size_;
      }
    }
  }
  void clear() { *this = ListLine(); }

  // Whether the line is blank or a comment.
  bool skipped() const { return comment_ || text_size_ == 0; }
  // Whether the text is ASCII letters and digits alone.
  bool word_bytes() const { return word_bytes_; }
  // The length of the text.
  std::size_t text_size() const { return text_size_; }
  // The first kMaxShownLine bytes of the text at most, without blanks at
  // their end; the whole text when it is no longer.
  std::string_view kept() const {
    std::string_view text(kept_, std::min(kept_size_, text_size_));
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
  }

 private:
  char kept_[kMaxShownLine];
  std::size_t kept_size_ = 0;
  std::size_t size_ = 0;       // bytes from the first that is not blank
  std::size_t text_size_ = 0;  // of those, up to the last that is not blank
  bool comment_ = false;
  bool word_bytes_ = true;
};

AcceptedWords::AddResult AcceptedWords::add(std::string_view word) {
  if (word.empty() || word.size() > static_cast<std::size_t>(kMaxWord) ||
      !all_word_bytes(word)) {
    return kNotAWord;
  }
  return insert(word);
}

AcceptedWords::AddResult AcceptedWords::insert(std::string_view word) {
  switch (words_.insert(word)) {
    case UniqueWords::kAdded:
      break;
    case UniqueWords::kSeen:
      return kPresent;
    case UniqueWords::kNoMemory:
      return kNoMemory;
  }
  return kAdded;
}

AcceptedWords::~AcceptedWords() { std::free(deferred_path_); }

Status AcceptedWords::load_when_asked(const char* path) {
  const std::size_t size = std::strlen(path) + 1;
  deferred_path_ = static_cast<char*>(std::malloc(size));
  if (deferred_path_ == nullptr) return Status::failed(ENOMEM);
  std::memcpy(deferred_path_, path, size);
  load_pending_ = true;
  return Status();
}

void AcceptedWords::load_deferred() const {
  load_pending_ = false;
  // The set is filled once, on the first question, and answers as if it had
  // been loaded at the start: to its callers it has not changed.
  auto* self = const_cast<AcceptedWords*>(this);
  const auto skip = [](void*, std::uint64_t, std::string_view, LineProblem) {};
  deferred_status_ = self->load(deferred_path_, skip, nullptr);
}

bool AcceptedWords::accepts(std::string_view word) const {
  if (!contains(word)) return false;
  const WordCase typed = word_case(word);
  if (typed == WordCase::kUpper) return true;
  char lower[kMaxWord];
  const bool lower_entry =
      word.size() <= sizeof lower && has_spelling(lowered_word(word, lower));
  return case_accepts(typed, lower_entry,
                      typed != WordCase::kLower && has_spelling(word));
}

bool AcceptedWords::take_line(std::uint64_t number, const ListLine& line,
                              LineFunction bad_line, void* context) {
  if (line.skipped()) return true;
  if (!line.word_bytes()) {
    bad_line(context, number, line.kept(), LineProblem::kNotAWord);
    return true;
  }
  if (line.text_size() > static_cast<std::size_t>(kMaxWord)) {
    bad_line(context, number, line.kept(), LineProblem::kTooLong);
    return true;
  }
  return insert(line.kept()) != kNoMemory;
}

Status AcceptedWords::load(ByteReader::ReadFunction read, void* read_context,
                           LineFunction bad_line, void* context) {
  // Static, not on the stack, which may be small; one list is read at a
  // time.
  static char block[16 * 1024];
  ListLine line;
  std::uint64_t number = 0;
  for (;;) {
    const long n = read(read_context, reinterpret_cast<unsigned char*>(block),
                        sizeof block);
    if (n < 0) return Status::from_errno();
    if (n == 0) break;
    const bool held =
        for_each_line_piece({block, static_cast<std::size_t>(n)},
                            [&](std::string_view piece, bool ends_line) {
                              line.add(piece);
                              if (!ends_line) return true;
                              if (!take_line(++number, line, bad_line, context))
                                return false;
                              line.clear();
                              return true;
                            });
    if (!held) return Status::failed(ENOMEM);
  }
  // The last line, without a line feed.
  if (!take_line(++number, line, bad_line, context)) {
    return Status::failed(ENOMEM);
  }
  return Status();
}

namespace {

// The bytes of a device or a pipe that a list may take, past which it is
// refused.
constexpr std::uint64_t kMaxDeviceBytes = std::uint64_t{64} << 20;

struct DeviceRead {
  int fd = -1;
  std::uint64_t taken = 0;
};

// read_fd, failing with EFBIG once kMaxDeviceBytes have been read.
long read_device(void* context, unsigned char* buffer, std::size_t size) {
  auto* device = static_cast<DeviceRead*>(context);
  if (device->taken >= kMaxDeviceBytes) {
    errno = EFBIG;
    return -1;
  }
  const long n = read_fd(&device->fd, buffer, size);
  if (n > 0) device->taken += static_cast<std::uint64_t>(n);
  return n;
}

}  // namespace

Status AcceptedWords::load(const char* path, LineFunction bad_line,
                           void* context) {
  DeviceRead device;
  device.fd = open_stream_file(path);
  if (device.fd < 0) return Status::from_errno();
  struct stat st;
  const bool known = fstat(device.fd, &st) == 0;
  // A list of words of eight bytes and more on average, without growing
  // the table while it is read.
  if (known && S_ISREG(st.st_mode)) {
    words_.reserve(words_.size() + static_cast<std::size_t>(st.st_size) / 8);
  }
  // A device or a pipe may never end (/dev/zero): it is read up to a bound
  // that no list of words reaches (/dev/null, which ends at once, serves
  // as an empty list).
  const bool is_device = known && !S_ISREG(st.st_mode);
  const Status loaded = is_device
                            ? load(read_device, &device, bad_line, context)
                            : load(read_fd, &device.fd, bad_line, context);
  close(device.fd);
  return loaded;
}
