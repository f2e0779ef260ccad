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
#include <iterator>

#include "base/byte_buffer.h"
#include "base/byte_reader.h"
#include "base/file_replacement.h"
#include "base/io_block.h"
#include "base/status.h"
#include "base/view_parts.h"
#include "spellcheck_list/terminal.h"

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

// How a character of a line is shown: the bytes it takes, and the screen
// columns (0 for a combining mark, which joins the character before it; 2
// for a wide East Asian character or an emoji). A byte that starts no
// character a terminal shows as a glyph (an invalid sequence, a C0 or C1
// control, a character that reorders or hides text) is shown as one '?',
// so that no byte of the file acts on the terminal.
struct Glyph {
  std::size_t size;
  int columns;
  bool shown;  // false: shown as '?'
};

bool in_ranges(unsigned code, const unsigned (*ranges)[2], std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (code >= ranges[i][0] && code <= ranges[i][1]) return true;
  }
  return false;
}

constexpr unsigned kCombining[][2] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0x302A, 0x302F},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};
// Characters that a terminal may act on or that hide what follows:
// zero-width characters, direction marks and overrides, line and
// paragraph separators, the byte order mark, tags.
constexpr unsigned kHidden[][2] = {
    {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E},
    {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F},
    {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F},
};
constexpr unsigned kWide[][2] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},
    {0x23E9, 0x23EC},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},
    {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F5},   {0x26FA, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x2753, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x18AFF},
    {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB},
    {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
};

Glyph glyph_at(const unsigned char* p, std::size_t left) {
  const unsigned char c = p[0];
  if (c >= 0x20 && c < 0x7F) return Glyph{1, 1, true};
  std::size_t n;
  unsigned min;
  unsigned code;
  if (c < 0xC2 || c > 0xF4) return Glyph{1, 1, false};
  if (c < 0xE0) {
    n = 2;
    min = 0x80;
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
  if (left < n) return Glyph{1, 1, false};
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return Glyph{1, 1, false};
    code = (code << 6) | (p[i] & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return Glyph{1, 1, false};
  }
  // A C1 control (U+0080 to U+009F), which a terminal may take for the
  // start of a sequence, or a character that hides or reorders text.
  if (code < 0xA0 || in_ranges(code, kHidden, std::size(kHidden))) {
    return Glyph{n, 1, false};
  }
  if (in_ranges(code, kCombining, std::size(kCombining))) {
    return Glyph{n, 0, true};
  }
  return Glyph{n, in_ranges(code, kWide, std::size(kWide)) ? 2 : 1, true};
}

// Puts the bytes [from, to) of a line on the terminal `term` from screen
// column `column` (counted from 0 at the line's start) on, showing the
// columns from `first` to `first + width`: tabs as blanks up to the next
// tab stop, each glyph as glyph_at says (half a wide one at an edge as a
// blank). Returns the column after the bytes; with `term` nullptr, only
// counts them.
int put_line_part(Terminal* term, std::string_view line, std::size_t from,
                  std::size_t to, int column, int first, int width) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const int last = first + width;
  bool base_shown = false;  // whether the glyph before was put
  for (std::size_t i = from; i < to;) {
    if (bytes[i] == '\t') {
      const int next = (column / kTabStop + 1) * kTabStop;
      for (; term != nullptr && column < next; ++column) {
        if (column >= first && column < last) term->put(" ");
      }
      column = next;
      base_shown = false;
      ++i;
      continue;
    }
    const Glyph g = glyph_at(bytes + i, to - i);
    if (term == nullptr) {
    } else if (g.columns == 0) {
      if (base_shown) term->put(view_part(line, i, g.size));
    } else if (column >= first && column + g.columns <= last) {
      term->put(g.shown ? view_part(line, i, g.size) : std::string_view("?"));
      base_shown = true;
    } else {
      // A wide glyph across an edge: the half inside as a blank.
      for (int c = column; c < column + g.columns; ++c) {
        if (c >= first && c < last) term->put(" ");
      }
      base_shown = false;
    }
    column += g.columns;
    i += g.size;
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

// The failure of read_file for a file that is no regular file, which is
// never written back.
constexpr int kNotRegular = EINVAL;

// Reads the file `name` whole.
Status read_file(const char* name, FileText* file) {
  // Without waiting for a writer, should it be a FIFO.
  const int fd = open_input_file(name, O_NONBLOCK);
  if (fd < 0) return Status::from_errno();
  Status status;
  if (fstat(fd, &file->status) != 0) {
    status = Status::from_errno();
  } else if (!S_ISREG(file->status.st_mode)) {
    status = Status::failed(kNotRegular);
  }
  static char block[kIoBlockSize];
  while (status.ok()) {
    const long n = read_retrying(fd, block, sizeof block);
    if (n < 0) {
      status = Status::from_errno();
    } else if (n == 0) {
      break;
    } else if (!file->bytes.append(block, static_cast<std::size_t>(n))) {
      status = Status::failed(ENOMEM);
    }
  }
  ::close(fd);
  return status;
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

// The failure of write_file when the file changed on disk since it was
// read: nothing was written.
constexpr int kChangedOnDisk = ESTALE;

// Writes `bytes` as the new contents of the file `name`, read as `was`:
// through a replacement of the file it names (a symbolic link is followed
// and stays a link) that keeps its mode and, where it may, its owner, and
// takes its name once whole; with `backup`, the file as it was stays as
// NAME.bak beside it. Fails with kChangedOnDisk when the file changed on
// disk since it was read. The signals that end the walk are held back
// meanwhile, so that they take effect through the terminal's handlers
// once the file is whole.
Status write_file(const char* name, const struct stat& was,
                  std::string_view bytes, bool backup) {
  char target[PATH_MAX];
  if (realpath(name, target) == nullptr) return Status::from_errno();
  struct stat now;
  if (stat(target, &now) != 0) return Status::from_errno();
  if (!same_file(now, was)) return Status::failed(kChangedOnDisk);
  const HeldEndSignals held;
  FileReplacement replacement;
  const Status opened = open_file_replacement(target, &was, &replacement);
  if (!opened.ok()) return opened;
  int error = write_all(replacement.fd, bytes) ? 0 : errno;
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
    error = kChangedOnDisk;
  }
  return finish_file_replacement(&replacement, error);
}

// The key line, whole, in two halves, and by the keys' letters alone.
constexpr std::string_view kKeys =
    "1-9 replace  r type  R all  a accept  i personal  p project  "
    "s skip  b back  q save  x leave";
constexpr int kKeysWidth = static_cast<int>(kKeys.size());
constexpr std::string_view kKeysFirst =
    "1-9 replace  r type  R all  a accept  i personal  p project";
constexpr std::string_view kKeysSecond = "s skip  b back  q save  x leave";
constexpr std::string_view kShortKeys = "1-9 r R a i p s b q x";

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

 private:
  void draw();
  // Puts the bytes [from, to) of the text as put_line_part does, with the
  // replacements made so far in place of their words.
  int put_text(Terminal* term, std::size_t from, std::size_t to, int column,
               int first, int width) const;
  // Reads a replacement into typed_; false when it was given up (Escape,
  // or Enter with nothing typed) or the walk must end (end_ set).
  bool read_typed(const char* prompt);
  // Moves past the words accepted during the run, and those replaced
  // already (by R on a word before).
  void pass_decided() {
    while (!session_.done() &&
           (session_.replaced(session_.at()) ||
            checker_.accepted(session_.original(session_.at())))) {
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

int Walk::put_text(Terminal* term, std::size_t from, std::size_t to, int column,
                   int first, int width) const {
  const std::string_view text = session_.text();
  const std::size_t count = session_.word_count();
  // The first word that ends after `from`.
  std::size_t lo = 0;
  for (std::size_t hi = count; lo < hi;) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const UnknownWord& w = session_.word(mid);
    if (w.offset + w.size <= from) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  std::size_t at = from;
  for (std::size_t i = lo; i < count; ++i) {
    const UnknownWord& w = session_.word(i);
    if (w.offset + w.size > to) break;
    if (!session_.replaced(i) || w.offset < at) continue;
    column = put_line_part(term, text, at, w.offset, column, first, width);
    const std::string_view with = session_.replacement(i);
    column = put_line_part(term, with, 0, with.size(), column, first, width);
    at = w.offset + w.size;
  }
  return put_line_part(term, text, at, to, column, first, width);
}

// The end of the line that ends at `end`, without a carriage return
// before its line feed.
std::size_t shown_end(std::string_view text, std::size_t begin,
                      std::size_t end) {
  return end > begin && text[end - 1] == '\r' ? end - 1 : end;
}

void Walk::draw() {
  const int rows = term_.rows();
  const int width = term_.columns();
  const std::size_t at = session_.at();
  const std::string_view text = session_.text();
  const UnknownWord& word = session_.word(at);
  if (suggested_for_ != at) {
    suggested_.clear();
    checker_.suggest(session_.original(at), std::min(options_.suggestions, 9),
                     &suggested_);
    suggested_for_ = at;
  }
  // The rows, given out in the order of what matters most: the word's
  // line, the prompt, the name, the keys, the message, the suggestions,
  // the blank rows between the parts, the lines around.
  int left = rows - 1;
  auto take = [&left](int want) {
    const int n = std::clamp(want, 0, std::max(left, 0));
    left -= n;
    return n;
  };
  const int prompt_row = take(prompt_ != nullptr ? 1 : 0);
  const int head_row = take(1);
  const int key_row = take(1);
  // The keys in one row where it is wide enough, else in two where there
  // is room for them, else by their letters alone.
  const int key_rows =
      key_row +
      (width < kKeysWidth && width >= static_cast<int>(kKeysFirst.size())
           ? take(1)
           : 0);
  const int note_row = take(note_ != nullptr && prompt_ == nullptr ? 1 : 0);
  const int suggestion_rows = take(std::max(suggested_.count(), 1));
  const int gap_top = take(1);
  const int gap_middle = take(1);
  const int gap_bottom = take(1);
  std::size_t begin;
  std::size_t end;
  line_around(text, word.offset, &begin, &end);
  const std::size_t word_end_offset = word.offset + word.size;
  const int word_column = put_text(nullptr, begin, word.offset, 0, 0, 0);
  const int word_end =
      put_text(nullptr, word.offset, word_end_offset, word_column, 0, 0);
  // The lines above the word's, up to three, and as many below: more
  // below where there are fewer above.
  std::size_t top = begin;
  int above = 0;
  for (const int most = std::min(3, left / 2); above < most && top > 0;
       ++above) {
    std::size_t b;
    std::size_t e;
    line_around(text, top - 1, &b, &e);
    top = b;
  }
  const int below = std::min(left - above, 6 - above);

  term_.clear();
  int row = 1;
  if (head_row > 0) {
    // The place as the list gives it: the line, and the byte column in
    // the file as read.
    char head[PATH_MAX + 128];
    const int n =
        std::snprintf(head, sizeof head, "%s:%zu:%zu: word %zu of %zu", name_,
                      line_number(text, word.offset), word.offset - begin + 1,
                      at + 1, session_.word_count());
    const std::size_t size =
        std::min(static_cast<std::size_t>(n > 0 ? n : 0), sizeof head - 1);
    term_.move_to(row++, 1);
    term_.bold(true);
    put_line_part(&term_, head, 0, size, 0, 0, width);
    term_.bold(false);
  }
  row += gap_top;
  // The screen columns shown of every line: those around the word when
  // it lies beyond the screen's width.
  int first = 0;
  if (word_end > width) {
    first = std::max(0, word_column - width / 3);
    // No room left blank after the line's end.
    const int line_end = put_text(nullptr, word_end_offset,
                                  shown_end(text, begin, end), word_end, 0, 0);
    first = std::max(0, std::min(first, line_end - width));
  }
  for (std::size_t b = top;;) {
    std::size_t lb;
    std::size_t le;
    line_around(text, b, &lb, &le);
    const std::size_t shown = shown_end(text, lb, le);
    term_.move_to(row++, 1);
    if (lb == begin) {
      const int c = put_text(&term_, lb, word.offset, 0, first, width);
      term_.reverse(true);
      const int d =
          put_text(&term_, word.offset, word_end_offset, c, first, width);
      term_.reverse(false);
      put_text(&term_, word_end_offset, shown, d, first, width);
    } else {
      put_text(&term_, lb, shown, 0, first, width);
    }
    if (le + 1 >= text.size() ||
        (lb >= begin && row - 1 - gap_top - head_row >= above + 1 + below)) {
      break;
    }
    b = le + 1;
  }
  row += gap_middle;
  if (suggested_.count() == 0 && suggestion_rows > 0) {
    term_.move_to(row++, 1);
    put_line_part(&term_, "(no suggestions)", 0, 16, 0, 0, width);
  }
  for (int i = 0; i < suggested_.count() && i < suggestion_rows; ++i) {
    term_.move_to(row++, 1);
    char number[8];
    const int n = std::snprintf(number, sizeof number, "%d) ", i + 1);
    put_line_part(&term_, number, 0, static_cast<std::size_t>(n), 0, 0, width);
    const std::string_view s = suggested_[i];
    put_line_part(&term_, s, 0, s.size(), n, 0, width);
  }
  row += gap_bottom;
  if (key_row > 0) {
    term_.move_to(row++, 1);
    if (key_rows == 2) {
      put_line_part(&term_, kKeysFirst, 0, kKeysFirst.size(), 0, 0, width);
      term_.move_to(row++, 1);
      put_line_part(&term_, kKeysSecond, 0, kKeysSecond.size(), 0, 0, width);
    } else {
      const std::string_view keys = width >= kKeysWidth ? kKeys : kShortKeys;
      put_line_part(&term_, keys, 0, keys.size(), 0, 0, width);
    }
  }
  if (note_row > 0) {
    term_.move_to(row++, 1);
    put_line_part(&term_, note_, 0, std::strlen(note_), 0, 0, width);
  }
  if (prompt_row > 0) {
    term_.move_to(std::min(row, rows), 1);
    const std::string_view prompt = prompt_;
    const std::string_view typed(typed_, typed_size_);
    const int p = put_line_part(&term_, prompt, 0, prompt.size(), 0, 0, width);
    // The end of what is typed, where it is longer than the room left.
    const int room = std::max(width - p - 1, 1);
    const int typed_columns =
        put_line_part(nullptr, typed, 0, typed.size(), 0, 0, 0);
    const int skip = std::max(typed_columns - room, 0);
    put_line_part(&term_, typed, 0, typed.size(), -skip, 0, room);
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
      // Nothing typed gives up too: a word is never replaced by nothing.
      prompt_ = nullptr;
      return typed_size_ > 0;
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
  pass_decided();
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
    pass_decided();
  }
  return kDone;
}

}  // namespace

int fix_files(const char* const* names, int count, const FixOptions& options,
              FixChecker& checker, int in_fd, int out_fd, int err_fd) {
  if (!isatty(in_fd) || !isatty(out_fd)) {
    char message[128];
    std::snprintf(message, sizeof message,
                  "%s: -i needs a terminal on standard input and output\n",
                  kProgram);
    [[maybe_unused]] const ssize_t w =
        ::write(err_fd, message, std::strlen(message));
    return 2;
  }
  // The terminal is taken at the first file with a word to show, so that
  // files without one are checked without a screen.
  Terminal term;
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
    const Status read = read_file(name, &file);
    if (!read.ok()) {
      later(name, read.code() == kNotRegular ? "not a regular file; not walked"
                                             : std::strerror(read.code()));
      continue;
    }
    UnknownWords words;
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
    if (session.word_count() > 0 && !term.is_open() &&
        !term.open(in_fd, out_fd)) {
      char what[128];
      std::snprintf(what, sizeof what, "the terminal cannot be used: %s",
                    std::strerror(errno));
      later(name, what);
      break;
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
      Status written = Status::failed(ENOMEM);
      if (session.write_text(&fixed)) {
        written = write_file(name, file.status, fixed.view(), options.backup);
      }
      if (written.code() == kChangedOnDisk) {
        later(name, "changed on disk meanwhile; not written");
      } else if (!written.ok()) {
        later(name, std::strerror(written.code()));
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
