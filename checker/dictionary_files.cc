#include "dictionary_files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "byte_reader.h"
#include "dict_stream.h"
#include "fd_writer.h"
#include "word_table.h"

namespace {

// The value of every byte as a hexadecimal digit, -1 for other bytes.
constexpr std::array<signed char, 256> kHexValues = [] {
  std::array<signed char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    table[static_cast<std::size_t>(c)] = static_cast<signed char>(v);
  }
  return table;
}();

// Byte classes of an index line, for reading it where it stands.
constexpr unsigned char kSpace = 1;
constexpr unsigned char kHex = 2;
constexpr unsigned char kNul = 4;
constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const auto u = static_cast<unsigned char>(c);
    table[u] = static_cast<unsigned char>((is_space_byte(u) ? kSpace : 0) |
                                          (kHexValues[u] >= 0 ? kHex : 0) |
                                          (c == 0 ? kNul : 0));
  }
  return table;
}();

// Skips white space; false when a run of more than `max_run` bytes of it
// was met (the read stops there).
bool skip_space(ByteReader& in, std::uint64_t max_run = UINT64_MAX) {
  std::uint64_t run = 0;
  for (;;) {
    std::size_t size;
    const unsigned char* bytes = in.buffered(&size);
    std::size_t i = 0;
    while (i < size && is_space_byte(bytes[i])) ++i;
    in.skip(i);
    run += i;
    if (run > max_run) return false;
    if (i < size || size == 0) return true;
  }
}

// Compares two words of `dict` as compare_words does, reading them from
// where they stand: for words longer than a token keeps.
int compare_stored(DictStream& dict, std::uint64_t a, std::uint64_t a_size,
                   std::uint64_t b, std::uint64_t b_size) {
  char x[1024];
  char y[1024];
  std::uint64_t done = 0;
  const std::uint64_t common = a_size < b_size ? a_size : b_size;
  while (done < common) {
    std::size_t n = sizeof x;
    if (n > common - done) n = static_cast<std::size_t>(common - done);
    const std::size_t got_a = dict.read_at(a + done, x, n);
    const std::size_t got_b = dict.read_at(b + done, y, n);
    const std::size_t got = got_a < got_b ? got_a : got_b;
    const int r = compare_words({x, got}, {y, got});
    if (r != 0) return r;
    if (got < n) break;
    done += n;
  }
  if (a_size == b_size) return 0;
  return a_size < b_size ? -1 : 1;
}

// --- Writing the index file -------------------------------------------------

// The signals that end a run and may be caught: a named temporary index
// file is removed before they take their default effect.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::size_t kEndingSignalCount =
    sizeof kEndingSignals / sizeof kEndingSignals[0];

// The named temporary file that a signal handler removes: its name, and
// whether it exists. Static storage, set only while the signals are
// blocked, so that the handler reads a whole name.
constexpr std::size_t kTemporaryNameBytes = 4096;
char g_temporary_name[kTemporaryNameBytes];
volatile sig_atomic_t g_temporary_exists = 0;
struct sigaction g_previous_actions[kEndingSignalCount];
bool g_handlers_installed[kEndingSignalCount];

// Async-signal-safe: unlink, signal and raise only. The signal is blocked
// while the handler runs, so raise() takes effect when it returns, with
// the default action restored.
extern "C" void remove_temporary_and_end(int signal_number) {
  if (g_temporary_exists != 0) unlink(g_temporary_name);
  g_temporary_exists = 0;
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Blocks the ending signals while it lives, so that a name is given or
// taken away as one step.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Catches the ending signals that are not ignored. REQUIRES: blocked.
void install_cleanup_handlers() {
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    g_handlers_installed[i] = false;
    struct sigaction previous;
    if (sigaction(kEndingSignals[i], nullptr, &previous) != 0 ||
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = &remove_temporary_and_end;
    sigemptyset(&action.sa_mask);
    for (const int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    if (sigaction(kEndingSignals[i], &action, &g_previous_actions[i]) == 0) {
      g_handlers_installed[i] = true;
    }
  }
}

// REQUIRES: blocked.
void restore_handlers() {
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    if (g_handlers_installed[i]) {
      sigaction(kEndingSignals[i], &g_previous_actions[i], nullptr);
      g_handlers_installed[i] = false;
    }
  }
}

// How the index file is being written.
enum class TargetKind {
  kUnnamed,  // O_TMPFILE in the index's directory, named once complete
  kNamed,    // a named temporary file beside it, renamed over it
  kInPlace,  // the index file itself, emptied
};

struct IndexTarget {
  int fd = -1;
  TargetKind kind = TargetKind::kInPlace;
  const char* path = nullptr;  // the index file's name
  bool existed = false;        // an index file of that name was there
};

// The directory part of `path` ("." when it has none) in `buffer`; false
// when it does not fit.
bool directory_of(const char* path, char* buffer, std::size_t size) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    if (size < 2) return false;
    std::memcpy(buffer, ".", 2);
    return true;
  }
  std::size_t n = static_cast<std::size_t>(slash - path);
  if (n == 0) n = 1;  // "/dictdx": the root
  if (n + 1 > size) return false;
  std::memcpy(buffer, path, n);
  buffer[n] = '\0';
  return true;
}

// Writes `path` and a suffix of six characters that differ from call to
// call into `buffer` (kTemporaryNameBytes); false when it does not fit.
bool temporary_name(const char* path, char* buffer) {
  static unsigned counter = 0;
  const std::size_t length = std::strlen(path);
  if (length + 8 > kTemporaryNameBytes) return false;
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t bits = static_cast<std::uint64_t>(now.tv_nsec) ^
                       (static_cast<std::uint64_t>(getpid()) << 20) ^
                       (static_cast<std::uint64_t>(++counter) * 0x9E3779B9u);
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::memcpy(buffer, path, length);
  buffer[length] = '.';
  for (int i = 0; i < 6; ++i) {
    buffer[length + 1 + static_cast<std::size_t>(i)] = kLetters[bits % 62];
    bits /= 62;
  }
  buffer[length + 7] = '\0';
  return true;
}

// Whether a file opened with O_TMPFILE can be given a name: through
// /proc/self/fd, or with AT_EMPTY_PATH for a process that may use it.
bool can_name_unnamed_files() { return access("/proc/self/fd", X_OK) == 0; }

// Gives the unnamed file `fd` the name `name`; false with errno set.
bool link_unnamed(int fd, const char* name) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  return linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0;
}

// Opens where the index file `path` is written. Nothing of that name is
// ever written through: a symbolic link (dangling or not), a directory or
// a file that is not regular is refused, and so is an existing index file
// that could not be opened for writing. Returns false, with
// report->index_errno and report->refusal set, when there is nowhere to
// write.
bool open_target(const char* path, IndexTarget* target, IndexReport* report) {
  target->path = path;
  report->refusal = IndexRefusal::kErrno;
  struct stat st;
  mode_t mode = 0666;
  if (lstat(path, &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      report->refusal = IndexRefusal::kSymbolicLink;
      report->index_errno = ELOOP;
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      report->index_errno = EISDIR;
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      report->refusal = IndexRefusal::kNotRegularFile;
      report->index_errno = EINVAL;
      return false;
    }
    // The file that is replaced must be one that could be written.
    int fd;
    do {
      fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      report->index_errno = errno;
      return false;
    }
    close(fd);
    target->existed = true;
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    report->index_errno = errno;
    return false;
  }
  // A file that replaces another gets its mode and, where the process may
  // give it, its owner; a new one what a file that is simply created gets.
  const auto take_over = [&](int fd) {
    if (!target->existed) return;
    fchmod(fd, mode);
    if (st.st_uid != geteuid() || st.st_gid != getegid()) {
      if (fchown(fd, st.st_uid, st.st_gid) == 0) fchmod(fd, mode);
    }
  };
  static char directory[kTemporaryNameBytes];
  if (can_name_unnamed_files() &&
      directory_of(path, directory, sizeof directory)) {
    int fd;
    do {
      fd = open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      take_over(fd);
      target->fd = fd;
      target->kind = TargetKind::kUnnamed;
      return true;
    }
  }
  {
    // A named temporary file, removed by the ending signals while it
    // exists.
    EndingSignalsBlocked blocked;
    if (temporary_name(path, g_temporary_name)) {
      const std::size_t length = std::strlen(g_temporary_name);
      std::memcpy(g_temporary_name + length - 6, "XXXXXX", 6);
      const int fd = mkostemp(g_temporary_name, O_CLOEXEC);
      if (fd >= 0) {
        g_temporary_exists = 1;
        install_cleanup_handlers();
        if (target->existed) {
          take_over(fd);
        } else {
          // mkstemp gives the owner alone access.
          const mode_t mask = umask(0);
          umask(mask);
          fchmod(fd, 0666 & ~mask);
        }
        target->fd = fd;
        target->kind = TargetKind::kNamed;
        return true;
      }
    }
  }
  int fd;
  do {
    fd =
        open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    report->index_errno = errno;
    if (errno == ELOOP) report->refusal = IndexRefusal::kSymbolicLink;
    return false;
  }
  target->fd = fd;
  target->kind = TargetKind::kInPlace;
  return true;
}

// Completes the index file: all of it reaches the disk before it takes the
// index file's name. With `keep` false (what was read cannot be trusted)
// or after a failed write, no part of it is left behind. Returns 0, or the
// error that kept it from being written.
int close_target(IndexTarget* target, FdWriter* writer, bool keep) {
  writer->flush();
  if (!keep) writer->fail(ECANCELED);
  // A file system that cannot sync (EINVAL) keeps what was written.
  if (writer->error() == 0 && fsync(target->fd) != 0 && errno != EINVAL) {
    writer->fail(errno);
  }
  if (target->kind == TargetKind::kInPlace && writer->error() != 0) {
    // Written in place: an empty index is built anew by the next run, a
    // cut one might not be noticed.
    if (ftruncate(target->fd, 0) != 0) writer->fail(errno);
  }
  if (target->kind == TargetKind::kUnnamed && writer->error() == 0) {
    EndingSignalsBlocked blocked;
    // Where there is no index file yet, the complete file takes its name
    // at once; otherwise a temporary name, then over the old file.
    bool named = !target->existed && link_unnamed(target->fd, target->path);
    if (!named) {
      int error = errno;
      for (int attempt = 0; attempt < 16 && !named; ++attempt) {
        if (!temporary_name(target->path, g_temporary_name)) break;
        if (link_unnamed(target->fd, g_temporary_name)) {
          if (rename(g_temporary_name, target->path) == 0) {
            named = true;
          } else {
            error = errno;
            unlink(g_temporary_name);
            break;
          }
        } else {
          error = errno;
          if (error != EEXIST) break;
        }
      }
      if (!named) writer->fail(error != 0 ? error : EIO);
    }
  }
  if (close(target->fd) != 0 && errno != EINTR) writer->fail(errno);
  if (target->kind == TargetKind::kNamed) {
    EndingSignalsBlocked blocked;
    if (writer->error() == 0 && rename(g_temporary_name, target->path) != 0) {
      writer->fail(errno);
    }
    if (writer->error() != 0) unlink(g_temporary_name);
    g_temporary_exists = 0;
    restore_handlers();
  }
  target->fd = -1;
  return writer->error();
}

// --- Reading the index file
// ---------------------------------------------------

// Opens the index file for reading, as open_input_file does, without
// waiting for a writer when it is a FIFO. Sets *regular to whether it is a
// regular file.
int open_index_file(const char* path, bool* regular) {
  const int fd = open_input_file(path, O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  *regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Whether each line of an index names the `dict` word at its offset (see
// load_index), one line after the other.
class IndexCheck {
 public:
  explicit IndexCheck(DictStream& dict) : dict_(dict) {
    std::uint64_t pos = 0;
    DictToken token;
    has_word_ = dict_.next_token(&pos, &token);
    first_start_ = token.start;
  }
  IndexCheck(const IndexCheck&) = delete;
  IndexCheck& operator=(const IndexCheck&) = delete;

  bool dict_has_word() const { return has_word_; }
  std::uint64_t dict_size() const { return dict_.size(); }

  // Whether the line of `word` (up to a NUL byte) and `offset` can stand
  // after the lines checked before it: the first names the first word,
  // and no offset is smaller than the one before.
  // `readable` bytes may be read from word.data() on.
  bool line(std::string_view word, std::size_t readable, std::uint64_t offset) {
    const bool first = lines_ == 0;
    ++lines_;
    if (first ? offset > first_start_ : offset < previous_) return false;
    previous_ = offset;
    return dict_.names_word_at(offset, word, readable);
  }
  std::int64_t lines() const { return lines_; }

 private:
  DictStream& dict_;
  bool has_word_ = false;
  std::uint64_t first_start_ = 0;
  std::uint64_t previous_ = 0;
  std::int64_t lines_ = 0;
};

// Loads the lines of the index file `fd` into parts.table as long as they
// pass `check`. Returns false at the first line that does not; the table
// then holds part of the index.
bool load_checked(const IndexParts& parts, ByteReader& index_stream,
                  ByteBuffer& word, bool regular, IndexReport* report) {
  IndexCheck check(parts.dict);
  // Only a file that is not regular can go on for ever: in one, a run of
  // white space or digits that no hand-made index needs ends the read.
  const std::uint64_t max_word = check.dict_size();
  const std::uint64_t max_run = regular ? UINT64_MAX : kIoBlockSize;
  std::uint64_t offset = 0;
  for (;;) {
    // A line that lies whole in the buffer, with a byte after its number,
    // is read where it stands; any other line by read_word_and_hex.
    std::size_t size;
    const unsigned char* const bytes = index_stream.buffered(&size);
    const unsigned char* const end = bytes + size;
    const unsigned char* p = bytes;
    while (p < end && (kClasses[*p] & kSpace) != 0) ++p;
    const unsigned char* const first = p;
    while (p < end && (kClasses[*p] & (kSpace | kNul)) == 0) ++p;
    const unsigned char* const word_end = p;
    while (p < end && (kClasses[*p] & kSpace) == 0) ++p;  // after a NUL
    const unsigned char* const last = p;
    while (p < end && (kClasses[*p] & kSpace) != 0) ++p;
    std::uint64_t value = 0;
    const unsigned char* const digits = p;
    // Sixteen digits fill the number; a line with more is read slowly.
    const unsigned char* const digits_end = end - p > 16 ? p + 16 : end;
    for (int digit; p < digits_end && (digit = kHexValues[*p]) >= 0; ++p) {
      value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    int read;
    std::string_view found;
    std::size_t readable;
    if (p < end && (kClasses[*p] & kHex) == 0 && first < last) {
      readable = static_cast<std::size_t>(end - first);
      if (static_cast<std::uint64_t>(last - first) > max_word) return false;
      if (p > digits) offset = value;
      found = std::string_view(reinterpret_cast<const char*>(first),
                               static_cast<std::size_t>(word_end - first));
      index_stream.skip(static_cast<std::size_t>(p - bytes));
      read = 1;
    } else {
      read = read_word_and_hex(index_stream, &word, &offset, max_word, max_run);
      found = word.view();
      readable = found.size();
    }
    if (read == 0) break;
    if (read == -2) return false;
    if (read > 0 && !check.line(found, readable, offset)) return false;
    if (read < 0 || add_index_entry(parts.table, found, offset) == -1) {
      report->load_refused = 1;
      return true;
    }
  }
  // A dictionary with a word has an index of at least one line.
  return check.lines() > 0 || !check.dict_has_word();
}

// How build() may write the index file.
enum class BuildKind {
  kFirst,       // no index file could be read: a first run
  kAnew,        // the index file did not match `dict`: written if it can be
  kMemoryOnly,  // `dict` is not a regular file: no index file
};

bool build(const IndexParts& parts, const IndexOptions& options, BuildKind kind,
           IndexReport* report) {
  report->built = true;
  IndexTarget target;
  if (kind != BuildKind::kMemoryOnly &&
      !open_target(options.index_path, &target, report)) {
    if (kind == BuildKind::kFirst) {
      report->index_unopened = true;
      if (!options.build_without_file) return false;
    }
    report->index_unwritten = true;
  }
  FdWriter writer(target.fd);
  if (target.fd < 0) writer.fail(EBADF);

  DictStream& dict = parts.dict;
  WordTable& table = parts.table;
  const std::int16_t interval = parts.sample_interval;
  std::int64_t count = 0;
  std::uint64_t pos = 0;
  std::uint64_t line_feeds = 0;
  DictToken token;
  // The word before, for the order: its first bytes as a token keeps them.
  char previous[DictToken::kPrefixBytes];
  std::size_t previous_kept = 0;
  bool previous_cut = false;
  std::uint64_t previous_start = 0;
  std::uint64_t previous_size = 0;
  dict.guard([&] {
    for (;;) {
      // The offset is taken in front of the white space before the word, so
      // that a read from it skips that white space and yields the word.
      const std::uint64_t offset = pos;
      if (!dict.next_token(&pos, &token, &line_feeds)) break;
      ++count;
      if (count > 1 && !report->out_of_order) {
        // The first bytes decide; where they tie, the whole words.
        const std::string_view kept =
            token.word.substr(0, DictToken::kPrefixBytes);
        int r = compare_words({previous, previous_kept}, kept);
        if (r == 0 &&
            (previous_cut || token.cut || kept.size() < token.word.size())) {
          r = compare_stored(dict, previous_start, previous_size, token.start,
                             token.word_size);
        }
        if (r > 0) {
          report->out_of_order = true;
          report->out_of_order_line = static_cast<std::int64_t>(line_feeds) + 1;
          report->word_offset = token.start;
          report->word_size = token.word_size;
          report->previous_offset = previous_start;
          report->previous_size = previous_size;
        }
      }
      if (is_sampled(count, interval) == 1) {
        // The line is written even when the table refuses the entry, so the
        // index file is always complete.
        int added;
        if (!token.cut) {
          write_index_line(token.word, offset, &writer);
          added = add_index_entry(table, token.word, offset);
        } else {
          // A word longer than the dictionary's window is read whole.
          char* whole = static_cast<char*>(
              std::malloc(static_cast<std::size_t>(token.word_size)));
          if (whole != nullptr &&
              dict.read_at(token.start, whole,
                           static_cast<std::size_t>(token.word_size)) ==
                  token.word_size) {
            const std::string_view word(
                whole, static_cast<std::size_t>(token.word_size));
            write_index_line(word, offset, &writer);
            added = add_index_entry(table, word, offset);
          } else {
            // No memory for it: copied to the file piece by piece, and
            // refused as an entry whose copy cannot be had.
            char piece[1024];
            for (std::uint64_t done = 0; done < token.word_size;) {
              std::size_t n = sizeof piece;
              if (n > token.word_size - done) {
                n = static_cast<std::size_t>(token.word_size - done);
              }
              const std::size_t got =
                  dict.read_at(token.start + done, piece, n);
              writer.put(std::string_view(piece, got));
              if (got < n) break;
              done += n;
            }
            // The line ends after the pieces as every index line does.
            write_index_line({}, offset, &writer);
            added = -1;
          }
          std::free(whole);
        }
        if (added == -1) ++report->build_refused;
      }
      if (!report->out_of_order) {
        previous_kept = token.word.size() < sizeof previous ? token.word.size()
                                                            : sizeof previous;
        std::memcpy(previous, token.word.data(), previous_kept);
        previous_cut = token.cut || previous_kept < token.word.size();
        previous_start = token.start;
        previous_size = token.word_size;
      }
    }
  });
  // Nothing is saved from a dictionary that could not be read through.
  const bool intact = dict.intact();
  if (target.fd >= 0) {
    const int error = close_target(&target, &writer, intact);
    if (error != 0 && intact) {
      report->index_unwritten = true;
      report->index_errno = error;
      report->refusal = IndexRefusal::kErrno;
    }
  }
  if (!intact) {
    report->dict_failed = true;
    return false;
  }
  return true;
}

}  // namespace

int read_word_and_hex(ByteReader& in, ByteBuffer* word, std::uint64_t* number,
                      std::uint64_t max_word, std::uint64_t max_run) {
  if (!skip_space(in, max_run)) return -2;
  if (in.peek() < 0) return 0;
  word->clear();
  bool held = true;
  bool cut = false;  // a NUL byte ends the word as stored
  std::uint64_t stored = 0;
  for (;;) {
    std::size_t size;
    const unsigned char* bytes = in.buffered(&size);
    if (size == 0) break;
    std::size_t i = 0;
    while (i < size && !is_space_byte(bytes[i])) ++i;
    stored += i;
    if (stored > max_word) return -2;
    if (!cut) {
      std::size_t keep = i;
      if (const void* z = std::memchr(bytes, 0, i)) {
        keep = static_cast<std::size_t>(static_cast<const unsigned char*>(z) -
                                        bytes);
        cut = true;
      }
      if (held && !word->append(bytes, keep)) held = false;
    }
    in.skip(i);
    if (i < size) break;
  }
  if (!skip_space(in, max_run)) return -2;
  bool any = false;
  std::uint64_t value = 0;
  std::uint64_t run = 0;
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  for (;;) {
    std::size_t size;
    const unsigned char* bytes = in.buffered(&size);
    std::size_t i = 0;
    for (int digit; i < size && (digit = kHexValues[bytes[i]]) >= 0; ++i) {
      value = value > (kMax >> 4)
                  ? kMax
                  : (value << 4) | static_cast<std::uint64_t>(digit);
    }
    in.skip(i);
    run += i;
    if (run > max_run) return -2;
    any = any || i > 0;
    if (i < size || size == 0) break;
  }
  if (any) *number = value;
  return held ? 1 : -1;
}

int is_sampled(std::int64_t count, std::int16_t interval) {
  if (interval == 1) return 1;
  if (interval != 0 && count % interval == 1) return 1;
  return -1;
}

void write_index_line(std::string_view word, std::uint64_t offset,
                      FdWriter* out) {
  // The hexadecimal digits, lowest first, then written in reverse.
  char digits[16];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[offset & 0xF];
    offset >>= 4;
  } while (offset != 0);
  char line_end[18];
  std::size_t len = 0;
  line_end[len++] = ' ';
  while (n > 0) line_end[len++] = digits[--n];
  line_end[len++] = '\n';
  out->put(word);
  out->put(std::string_view(line_end, len));
}

bool build_index(const IndexParts& parts, const IndexOptions& options,
                 IndexReport* report) {
  return build(parts, options, BuildKind::kFirst, report);
}

bool load_index(const IndexParts& parts, const IndexOptions& options,
                IndexReport* report) {
  *report = IndexReport();
  if (!parts.dict.open(options.dict_path)) {
    report->dict_errno = errno;
    if (parts.dict.intact()) {
      report->dict_unopened = true;
    } else {
      report->dict_failed = true;
    }
    return false;
  }
  if (!parts.dict.regular()) {
    return build(parts, options, BuildKind::kMemoryOnly, report);
  }
  bool regular = true;
  const int fd = open_index_file(options.index_path, &regular);
  if (fd < 0) return build(parts, options, BuildKind::kFirst, report);
  bool matches = false;
  {
    ByteReader index_stream(fd);
    ByteBuffer word;
    parts.dict.guard([&] {
      matches = load_checked(parts, index_stream, word, regular, report);
    });
  }
  close(fd);
  if (!parts.dict.intact()) {
    report->dict_failed = true;
    return false;
  }
  if (matches) return true;
  // Built anew, exactly as without an index file.
  parts.table.clear_index();
  report->load_refused = 0;
  report->mismatch = true;
  return build(parts, options, BuildKind::kAnew, report);
}
