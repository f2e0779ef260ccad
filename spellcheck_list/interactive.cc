#include "spellcheck_list/interactive.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/byte_buffer.h"
#include "base/byte_reader.h"
#include "spellcheck_list/terminal.h"

TextWords::~TextWords() { std::free(words_); }

bool TextWords::add(TextWord word) {
  if (size_ == capacity_) {
    const std::size_t want = capacity_ == 0 ? 64 : 2 * capacity_;
    if (want > SIZE_MAX / sizeof(TextWord)) return false;
    void* grown = std::realloc(words_, want * sizeof(TextWord));
    if (grown == nullptr) return false;
    words_ = static_cast<TextWord*>(grown);
    capacity_ = want;
  }
  words_[size_++] = word;
  return true;
}

namespace {

constexpr char kProgram[] = "spellcheck-list";
constexpr int kTabStop = 8;
// The most a typed replacement may hold.
constexpr std::size_t kMaxTyped = 256;

void tell(int fd, const char* name, const char* what) {
  char line[PATH_MAX + 256];
  const int n =
      std::snprintf(line, sizeof line, "%s: %s: %s\n", kProgram, name, what);
  if (n > 0) {
    [[maybe_unused]] const ssize_t w = ::write(
        fd, line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
  }
}

// The length of the UTF-8 character at `p` (of `left` bytes) that a
// terminal shows as one glyph, or 0 for a byte that is not the start of
// one (an invalid sequence, or a C1 control, which a terminal would act
// on).
std::size_t glyph_size(const unsigned char* p, std::size_t left) {
  const unsigned char c = p[0];
  std::size_t n;
  unsigned min;
  unsigned code;
  if (c < 0xC2 || c > 0xF4) return 0;
  if (c < 0xE0) {
    n = 2;
    min = 0xA0;  // U+0080 to U+009F are controls
    code = c & 0x1F;
  } else if (c < 0xF0) {
    n = 3;
    min = 0x800;
    code = c & 0x0F;
  } else {
    n = 4;
    min = 0x10000;
    code = c & 0x07;
  }
  if (left < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return n;
}

// Puts the bytes [from, to) of a line on the terminal from screen column
// `column` (counted from 0 at the line's start) on, showing the columns
// from `first` to `first + width`: tabs as blanks up to the next tab stop,
// a byte that is no printable character as '?', so that no byte of the
// file acts on the terminal. Returns the column after the bytes.
int put_line_part(Terminal& term, std::string_view line, std::size_t from,
                  std::size_t to, int column, int first, int width) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  for (std::size_t i = from; i < to;) {
    const unsigned char c = bytes[i];
    if (c == '\t') {
      const int next = (column / kTabStop + 1) * kTabStop;
      for (; column < next; ++column) {
        if (column >= first && column < first + width) term.put(" ");
      }
      ++i;
      continue;
    }
    std::size_t n = 1;
    std::string_view glyph = "?";
    if (c >= 0x20 && c < 0x7F) {
      glyph = line.substr(i, 1);
    } else if (c >= 0x80) {
      n = glyph_size(bytes + i, to - i);
      if (n == 0) {
        n = 1;
      } else {
        glyph = line.substr(i, n);
      }
    }
    if (column >= first && column < first + width) term.put(glyph);
    ++column;
    i += n;
  }
  return column;
}

// The screen columns of the bytes [from, to) of a line, counted as
// put_line_part counts them, from `column` on.
int columns_of(std::string_view line, std::size_t from, std::size_t to,
               int column) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  for (std::size_t i = from; i < to;) {
    if (bytes[i] == '\t') {
      column = (column / kTabStop + 1) * kTabStop;
      ++i;
      continue;
    }
    std::size_t n = bytes[i] >= 0x80 ? glyph_size(bytes + i, to - i) : 1;
    i += n == 0 ? 1 : n;
    ++column;
  }
  return column;
}

// Where the line around `offset` begins and ends (before its line feed).
void line_around(std::string_view text, std::size_t offset, std::size_t* begin,
                 std::size_t* end) {
  std::size_t b = offset;
  while (b > 0 && text[b - 1] != '\n') --b;
  const void* feed =
      std::memchr(text.data() + offset, '\n', text.size() - offset);
  *begin = b;
  *end = feed == nullptr ? text.size()
                         : static_cast<std::size_t>(
                               static_cast<const char*>(feed) - text.data());
}

// The line number, from 1, of the byte at `offset`.
std::size_t line_number(std::string_view text, std::size_t offset) {
  return 1 + static_cast<std::size_t>(
                 std::count(text.begin(), text.begin() + offset, '\n'));
}

// A file read whole, as it was on disk when read.
struct FileText {
  ByteBuffer bytes;
  struct stat status = {};
};

// Reads the file `name` whole; false with errno set.
bool read_file(const char* name, FileText* file) {
  const int fd = open_input_file(name);
  if (fd < 0) return false;
  if (fstat(fd, &file->status) != 0 || !S_ISREG(file->status.st_mode)) {
    const int error = S_ISREG(file->status.st_mode) ? errno : EINVAL;
    ::close(fd);
    errno = error;
    return false;
  }
  char block[65536];
  for (;;) {
    const long n = read_retrying(fd, block, sizeof block);
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    if (n == 0) break;
    if (!file->bytes.append(block, static_cast<std::size_t>(n))) {
      ::close(fd);
      errno = ENOMEM;
      return false;
    }
  }
  ::close(fd);
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes `bytes` as the new contents of the file `name`, read as `was`:
// to a temporary file in its folder (the folder of the file a symbolic
// link names), with its mode, renamed over it; with `backup`, the file as
// it was stays as NAME.bak. Returns 0, or what failed: an errno, or -1
// when the file changed on disk since it was read.
int write_file(const char* name, const struct stat& was, std::string_view bytes,
               bool backup) {
  char target[PATH_MAX];
  if (realpath(name, target) == nullptr) return errno;
  struct stat now;
  if (stat(target, &now) != 0) return errno;
  if (!same_file(now, was)) return -1;
  char temporary[PATH_MAX + 16];
  if (std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", target) >=
      static_cast<int>(sizeof temporary)) {
    return ENAMETOOLONG;
  }
  const int fd = mkstemp(temporary);
  if (fd < 0) return errno;
  int error = 0;
  if (fchmod(fd, was.st_mode & 07777) != 0 ||
      (geteuid() == 0 && fchown(fd, was.st_uid, was.st_gid) != 0) ||
      !write_all(fd, bytes) || fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && backup) {
    char saved[PATH_MAX + 8];
    if (std::snprintf(saved, sizeof saved, "%s.bak", target) >=
        static_cast<int>(sizeof saved)) {
      error = ENAMETOOLONG;
    } else {
      unlink(saved);
      if (link(target, saved) != 0) error = errno;
    }
  }
  // A last look: the file must still be the one that was read.
  if (error == 0 && (stat(target, &now) != 0 || !same_file(now, was))) {
    error = -1;
  }
  if (error == 0 && rename(temporary, target) != 0) error = errno;
  if (error != 0) unlink(temporary);
  return error;
}

// One file's walk on the terminal.
class Walk {
 public:
  Walk(Terminal& term, FixChecker& checker, const FixOptions& options,
       const char* name, FixSession& session)
      : term_(term),
        checker_(checker),
        options_(options),
        name_(name),
        session_(session) {}

  // What ended the walk of the file.
  enum End { kDone, kWrite, kLeave, kSignal, kNoTerminal };
  End run();
  // A message to show on the next screen.
  void note(const char* text) { note_ = text; }

 private:
  void draw();
  // Reads a replacement into typed_; false when it was given up (Escape)
  // or the walk must end (end_ set).
  bool read_typed(const char* prompt);
  // Moves past the words accepted during the run.
  void pass_accepted() {
    while (!session_.done() &&
           checker_.accepted(session_.original(session_.at()))) {
      session_.pass();
    }
  }

  Terminal& term_;
  FixChecker& checker_;
  const FixOptions& options_;
  const char* name_;
  FixSession& session_;
  SuggestionList suggested_;
  std::size_t suggested_for_ = SIZE_MAX;  // the word suggested_ is for
  const char* note_ = nullptr;
  char typed_[kMaxTyped];
  std::size_t typed_size_ = 0;
  const char* prompt_ = nullptr;
  End end_ = kDone;
};

void Walk::draw() {
  const int rows = term_.rows();
  const int width = term_.columns();
  const std::size_t at = session_.at();
  const std::string_view text = session_.text();
  const TextWord& word = session_.word(at);
  if (suggested_for_ != at) {
    suggested_.clear();
    checker_.suggest(session_.original(at), std::min(options_.suggestions, 9),
                     &suggested_);
    suggested_for_ = at;
  }
  term_.clear();
  std::size_t begin;
  std::size_t end;
  line_around(text, word.offset, &begin, &end);
  const std::string_view line = text.substr(begin, end - begin);
  const std::size_t from = word.offset - begin;
  const int word_column = columns_of(line, 0, from, 0);
  const int word_end = columns_of(line, from, from + word.size, word_column);
  char head[PATH_MAX + 128];
  std::snprintf(head, sizeof head, "%s:%zu:%d: word %zu of %zu", name_,
                line_number(text, word.offset), word_column + 1, at + 1,
                session_.word_count());
  term_.bold(true);
  put_line_part(term_, head, 0, std::strlen(head), 0, 0, width);
  term_.bold(false);
  // The screen columns shown of every line: those around the word when
  // it lies beyond the screen's width.
  int first = 0;
  if (word_end > width) first = std::max(0, word_column - width / 3);
  // The lines around the word's, as many as the screen has room for.
  const int fixed = 6 + (suggested_.count() > 0 ? suggested_.count() : 1);
  const int context = std::clamp((rows - fixed - 1) / 2, 0, 3);
  std::size_t top = begin;
  for (int i = 0; i < context && top > 0; ++i) {
    std::size_t b;
    std::size_t e;
    line_around(text, top - 1, &b, &e);
    top = b;
  }
  int row = 3;
  for (std::size_t b = top; b <= text.size() && row < rows;) {
    std::size_t lb;
    std::size_t le;
    line_around(text, b, &lb, &le);
    const std::string_view l = text.substr(lb, le - lb);
    term_.move_to(row++, 1);
    if (lb == begin) {
      const int c = put_line_part(term_, l, 0, from, 0, first, width);
      term_.reverse(true);
      const int d =
          put_line_part(term_, l, from, from + word.size, c, first, width);
      term_.reverse(false);
      put_line_part(term_, l, from + word.size, l.size(), d, first, width);
    } else {
      put_line_part(term_, l, 0, l.size(), 0, first, width);
    }
    if (lb > begin && row - 3 > 2 * context) break;
    if (le >= text.size()) break;
    b = le + 1;
  }
  ++row;
  if (suggested_.count() == 0) {
    term_.move_to(row++, 1);
    term_.put("(no suggestions)");
  }
  for (int i = 0; i < suggested_.count() && row < rows; ++i) {
    term_.move_to(row++, 1);
    char number[8];
    std::snprintf(number, sizeof number, "%d) ", i + 1);
    term_.put(number);
    const std::string_view s = suggested_[i];
    put_line_part(term_, s, 0, s.size(), 3, 0, width - 3);
  }
  ++row;
  if (row <= rows) {
    term_.move_to(row++, 1);
    constexpr char kKeys[] =
        "1-9 replace  r type  R all  a accept  i personal  p project  "
        "s skip  b back  q save  x leave";
    put_line_part(term_, kKeys, 0, sizeof kKeys - 1, 0, 0, width);
  }
  if (note_ != nullptr && row <= rows) {
    term_.move_to(row++, 1);
    put_line_part(term_, note_, 0, std::strlen(note_), 0, 0, width);
  }
  if (prompt_ != nullptr) {
    term_.move_to(std::min(row, rows), 1);
    term_.put(prompt_);
    put_line_part(term_, std::string_view(typed_, typed_size_), 0, typed_size_,
                  0, 0, width);
    term_.show_cursor(true);
  } else {
    term_.show_cursor(false);
  }
  term_.flush();
}

bool Walk::read_typed(const char* prompt) {
  prompt_ = prompt;
  typed_size_ = 0;
  for (;;) {
    draw();
    const int key = term_.read_key();
    if (key == Terminal::kRedraw) continue;
    if (key == Terminal::kSignal || key == Terminal::kEnd) {
      end_ = key == Terminal::kSignal ? kSignal : kNoTerminal;
      prompt_ = nullptr;
      return false;
    }
    if (key == 27) {
      prompt_ = nullptr;
      return false;
    }
    if (key == '\r' || key == '\n') {
      prompt_ = nullptr;
      return true;
    }
    if (key == 127 || key == 8) {
      // Back over one character, with all its bytes.
      while (typed_size_ > 0 &&
             (static_cast<unsigned char>(typed_[--typed_size_]) & 0xC0) ==
                 0x80) {
      }
      continue;
    }
    // Printable bytes are typed; line feeds and other controls are not,
    // so that a replacement never splits a line.
    if ((key >= 0x20 && key != 127) && typed_size_ < kMaxTyped) {
      typed_[typed_size_++] = static_cast<char>(key);
    }
  }
}

Walk::End Walk::run() {
  pass_accepted();
  while (!session_.done()) {
    draw();
    note_ = nullptr;
    const int key = term_.read_key();
    if (key == Terminal::kRedraw) continue;
    if (key == Terminal::kSignal) return kSignal;
    if (key == Terminal::kEnd) return kNoTerminal;
    const std::string_view word = session_.original(session_.at());
    bool ok = true;
    switch (key) {
      case ' ':
      case 's':
        session_.skip();
        break;
      case 'b':
        if (!session_.back()) note_ = "This is the first word.";
        continue;  // the word gone back to is shown even when accepted
      case 'q':
        return kWrite;
      case 'x':
        return kLeave;
      case 'r':
      case 'R':
        if (!read_typed(key == 'r' ? "Replace with: " : "Replace all with: ")) {
          if (end_ != kDone) return end_;
          break;
        }
        ok = key == 'r'
                 ? session_.replace(std::string_view(typed_, typed_size_))
                 : session_.replace_all(std::string_view(typed_, typed_size_));
        break;
      case 'a':
      case 'i':
      case 'p': {
        const char* error = nullptr;
        const FixChecker::Keep keep = key == 'a'   ? FixChecker::kRun
                                      : key == 'i' ? FixChecker::kPersonal
                                                   : FixChecker::kProject;
        if (!checker_.accept(name_, word, keep, &error)) note_ = error;
        session_.skip();
        break;
      }
      default:
        if (key >= '1' && key <= '9' && key - '1' < suggested_.count()) {
          ok = session_.replace(suggested_[key - '1']);
        }
        break;
    }
    if (!ok) note_ = "Out of memory: the word is left as it is.";
    pass_accepted();
  }
  return kDone;
}

}  // namespace

int fix_files(const char* const* names, int count, const FixOptions& options,
              FixChecker& checker, int in_fd, int out_fd, int err_fd) {
  Terminal term;
  if (!term.open(in_fd, out_fd)) {
    char message[128];
    std::snprintf(message, sizeof message,
                  "%s: --interactive needs a terminal: %s\n", kProgram,
                  std::strerror(errno));
    [[maybe_unused]] const ssize_t w =
        ::write(err_fd, message, std::strlen(message));
    return 2;
  }
  int status = 0;
  // What is told after the screen is given back, so that it stays on the
  // terminal: one message a file at most.
  struct Told {
    const char* name;
    char what[128];
  };
  Told* told = static_cast<Told*>(std::calloc(
      static_cast<std::size_t>(count > 0 ? count : 1), sizeof(Told)));
  int told_count = 0;
  auto later = [&](const char* name, const char* what) {
    status = 2;
    if (told != nullptr) {
      told[told_count].name = name;
      std::snprintf(told[told_count].what, sizeof told[told_count].what, "%s",
                    what);
      ++told_count;
    }
  };
  bool stopped = false;
  for (int f = 0; f < count && !stopped; ++f) {
    const char* name = names[f];
    FileText file;
    if (!read_file(name, &file)) {
      later(name, std::strerror(errno));
      continue;
    }
    TextWords words;
    const char* error = nullptr;
    if (!checker.find_words(name, file.bytes.view(), &words, &error)) {
      later(name, error != nullptr ? error : "cannot be checked");
      continue;
    }
    FixSession session;
    if (!session.start(file.bytes.view(), words.data(), words.size())) {
      later(name, std::strerror(ENOMEM));
      continue;
    }
    Walk walk(term, checker, options, name, session);
    const Walk::End end = walk.run();
    if (end == Walk::kSignal || end == Walk::kNoTerminal) {
      stopped = true;
      if (end == Walk::kNoTerminal) status = 2;
      break;
    }
    if (end != Walk::kLeave && session.changed()) {
      ByteBuffer fixed;
      int written = ENOMEM;
      if (session.write_text(&fixed)) {
        written = write_file(name, file.status, fixed.view(), options.backup);
      }
      if (written == -1) {
        later(name, "changed on disk meanwhile; not written");
      } else if (written != 0) {
        later(name, std::strerror(written));
      }
    }
    // A word left as it was, or skipped, is still unknown.
    for (std::size_t i = 0; i < session.word_count(); ++i) {
      if (end == Walk::kLeave || !session.replaced(i)) {
        if (!checker.accepted(session.original(i)) && status == 0) status = 1;
      }
    }
  }
  term.close();
  for (int i = 0; i < told_count; ++i) {
    tell(err_fd, told[i].name, told[i].what);
  }
  std::free(told);
  term.raise_pending_signal();
  return status;
}
