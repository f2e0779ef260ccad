#include "spellcheck_list/list_files.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/byte_buffer.h"
#include "base/byte_reader.h"
#include "base/fd_writer.h"
#include "base/io_block.h"
#include "base/status.h"
#include "spellcheck_list/file_mode.h"
#include "spellcheck_list/file_walk.h"
#include "spellcheck_list/folder_words.h"
#include "spellcheck_list/list_report.h"
#include "spellcheck_list/list_scanner.h"
#include "spellcheck_list/lister.h"
#include "spellcheck_list/mode_words.h"
#include "spellcheck_list/region_filter.h"
#include "spellcheck_list/skipping_scanner.h"
#include "spellcheck_list/walk_filter.h"

namespace {

// The blocks of a text as they are read; the filter of a mode rewrites
// them in place.
unsigned char g_block[kIoBlockSize];

// How the listing of one text ended: ok, or failed with the errno of a
// read of the text (what was read before it is listed), or failed because
// the dictionary could not be read through (what was listed before it
// stands; the lookup's tell_failure says why, and the run ends).
struct SourceEnd {
  Status status;
  bool dictionary = false;
};

SourceEnd dictionary_failure() { return {Status::failed(EIO), true}; }

// Lists the words of the text that `read` delivers under `name`; calls
// prepare(first_block) once, before the words of the first block are
// scanned, and then filter(block, size), which returns the bytes to scan
// (the block itself, rewritten or not).
template <typename Scanner, typename Sink, typename Prepare, typename Filter>
SourceEnd scan_source(ByteReader::ReadFunction read, void* context,
                      Scanner& scanner, Sink& sink, Prepare prepare,
                      Filter filter, WordLookup& lookup, Lister& lister,
                      FdWriter& out) {
  Status status;
  bool first = true;
  for (;;) {
    const long n = read(context, g_block, sizeof g_block);
    if (n < 0) {
      status = Status::from_errno();
      break;
    }
    const auto size = static_cast<std::size_t>(n);
    if (first) {
      prepare(std::string_view(reinterpret_cast<const char*>(g_block), size));
      first = false;
    }
    if (n == 0) break;
    const char* bytes = filter(g_block, size);
    if (!lookup.guard([&] { scanner.scan(bytes, size, sink); })) {
      return dictionary_failure();
    }
    if (out.failed()) return {};
  }
  if (first) prepare(std::string_view());
  if (!lookup.guard([&] {
        scanner.finish(sink);
        lister.flush();
      })) {
    return dictionary_failure();
  }
  return {status};
}

// What is read of every text in the modes: the filter, and the words'
// sink.
struct ModeReading {
  explicit ModeReading(Lister& lister) : words(lister) {}
  RegionFilter filter;
  ModeWords words;
  // A file of code read by its first pass, as the filter left it, with
  // the names that the filter found in it, for the listing to read again.
  ByteBuffer held;
  NameSpans held_names;
};

// A ModeReading in memory of malloc's, or nullptr (told on `err`).
ModeReading* new_reading(Lister& lister, std::FILE* err) {
  void* room = std::malloc(sizeof(ModeReading));
  if (room == nullptr) {
    std::fputs("spellcheck-list: memory exhausted\n", err);
    return nullptr;
  }
  return ::new (room) ModeReading(lister);
}

void delete_reading(ModeReading* reading) {
  reading->~ModeReading();
  std::free(reading);
}

// The mode of the text `name` that begins with `start`: --mode=MODE for
// every file; else the last --mode=MODE:GLOB that matches the name; else
// the name's own.
ReadingMode mode_of_text(const ListOptions& options, std::string_view name,
                         bool standard_input, std::string_view start) {
  std::string_view forced = options.mode;
  if (forced.empty() && !standard_input) {
    forced = mode_for_name(options, name);
  }
  return choose_mode(forced, name, start, standard_input);
}

// Reads the regular file `fd` from its start to its end, calling
// block(bytes, size) with each block, and goes back to its start.
// Returns false when a read or the seek fails (what was read is
// collected all the same; the listing reads the file again and tells a
// read error).
template <typename Block>
bool read_whole(int fd, Block block) {
  for (;;) {
    const long n = read_fd(&fd, g_block, sizeof g_block);
    if (n <= 0) return n == 0 && lseek(fd, 0, SEEK_SET) == 0;
    block(g_block, static_cast<std::size_t>(n));
  }
}

// Whether "spellcheck:ignore" is written in the regular file `fd`; the
// file is read from its start and left at it. memchr finds the colons,
// so that text without any costs a pass of memchr.
bool holds_ignore_directive(int fd) {
  static constexpr std::string_view kBefore = "spellcheck";
  static constexpr std::string_view kAfter = "ignore";
  // The last bytes of the block before, for a directive across blocks.
  char tail[16] = {};
  std::size_t tail_size = 0;
  bool found = false;
  const bool read = read_whole(fd, [&](unsigned char* block, std::size_t n) {
    if (found) return;
    char joined[sizeof tail + 16];
    const char* bytes = reinterpret_cast<const char*>(block);
    // The colons near the block's start, with the tail before them.
    std::memcpy(joined, tail, tail_size);
    const std::size_t head = n < 16 ? n : 16;
    std::memcpy(joined + tail_size, bytes, head);
    const std::string_view seam(joined, tail_size + head);
    const auto at = [&](std::string_view text, std::size_t colon) {
      return colon >= kBefore.size() && text.size() - colon > kAfter.size() &&
             std::memcmp(text.data() + colon - kBefore.size(), kBefore.data(),
                         kBefore.size()) == 0 &&
             std::memcmp(text.data() + colon + 1, kAfter.data(),
                         kAfter.size()) == 0;
    };
    for (std::size_t c = seam.find(':'); c != seam.npos && !found;
         c = seam.find(':', c + 1)) {
      found = at(seam, c);
    }
    const std::string_view text(bytes, n);
    for (const char* c = static_cast<const char*>(std::memchr(bytes, ':', n));
         c != nullptr && !found;
         c = static_cast<const char*>(std::memchr(
             c + 1, ':', n - static_cast<std::size_t>(c + 1 - bytes)))) {
      found = at(text, static_cast<std::size_t>(c - bytes));
    }
    tail_size = n < sizeof tail ? n : sizeof tail;
    std::memcpy(tail, bytes + n - tail_size, tail_size);
  });
  return read && found;
}

// The most of a file of code that its first pass holds, filtered, for
// the listing: a longer one is read and filtered again.
constexpr std::size_t kHeldFile = std::size_t{4} << 20;

// Reads the regular file `fd` whole through the filter of `mode` into
// reading.held, the names in reading.held_names, and leaves `fd` at its
// end. Returns false, leaving `fd` at its start, when the file is longer
// than kHeldFile, memory runs short, or a read fails.
bool hold_filtered(int fd, ReadingMode mode, ModeReading& reading) {
  reading.held.clear();
  reading.filter.start(mode);
  bool fits = true;
  const bool read = read_whole(fd, [&](unsigned char* block, std::size_t n) {
    if (!fits) return;
    char* bytes = reinterpret_cast<char*>(block);
    fits = reading.held.size() + n <= kHeldFile;
    if (fits) reading.filter.filter(bytes, n, bytes);
    fits = fits && reading.held.append(bytes, n);
  });
  if (!read || !fits || !reading.held_names.copy_from(reading.filter.names())) {
    reading.held.clear();
    return false;
  }
  return true;
}

// Reads from a held copy.
struct HeldReader {
  std::string_view bytes;
  std::size_t at;
};
long read_held(void* context, unsigned char* buffer, std::size_t size) {
  auto& from = *static_cast<HeldReader*>(context);
  const std::size_t n =
      size < from.bytes.size() - from.at ? size : from.bytes.size() - from.at;
  std::memcpy(buffer, from.bytes.data() + from.at, n);
  from.at += n;
  return static_cast<long>(n);
}

SourceEnd list_source(ByteReader::ReadFunction read, void* context,
                      std::string_view name, bool standard_input,
                      const ListOptions& options, ModeReading& reading,
                      WordLookup& lookup, Lister& lister, FdWriter& out,
                      const AcceptedChain* folder_words = nullptr,
                      int regular_fd = -1) {
  lister.start_file(name, folder_words);
  const ColumnUnit unit =
      lister.byte_columns() ? ColumnUnit::kByte : ColumnUnit::kGnu;
  if (lister.strict()) {
    WordScanner scanner(unit);
    return scan_source(
        read, context, scanner, lister, [](std::string_view) {},
        [](unsigned char* block, std::size_t) {
          return reinterpret_cast<const char*>(block);
        },
        lookup, lister, out);
  }
  ReadingMode mode;
  SkippingScanner scanner(unit);
  bool held = false;
  // A file that can be read again is read twice where it gives words to
  // itself: first for its spellcheck:ignore directives and, in code, the
  // names of its code, so that these apply to the whole file. Outside
  // code, memchr's pass over the file for the directive's colon tells
  // whether there are any.
  bool file_words = false;
  if (regular_fd >= 0) {
    const long n = read_fd(&regular_fd, g_block, sizeof g_block);
    if (n > 0 && lseek(regular_fd, 0, SEEK_SET) == 0) {
      mode =
          mode_of_text(options, name, false,
                       std::string_view(reinterpret_cast<const char*>(g_block),
                                        static_cast<std::size_t>(n)));
      const bool text = mode.mode == FileMode::kText;
      if (mode.mode == FileMode::kCode) {
        held = hold_filtered(regular_fd, mode, reading);
      }
      if (held) {
        SkippingScanner first(unit);
        reading.words.collect_file(mode, &reading.filter.names());
        const std::string_view bytes = reading.held.view();
        first.scan(bytes.data(), bytes.size(), reading.words);
        first.finish(reading.words);
        reading.filter.names().copy_from(reading.held_names);
        file_words = true;
      } else if (mode.mode == FileMode::kCode ||
                 holds_ignore_directive(regular_fd)) {
        SkippingScanner first(unit);
        reading.filter.start(mode);
        reading.words.collect_file(mode,
                                   text ? nullptr : &reading.filter.names());
        file_words =
            read_whole(regular_fd, [&](unsigned char* block, std::size_t size) {
              char* bytes = reinterpret_cast<char*>(block);
              if (!text) reading.filter.filter(bytes, size, bytes);
              first.scan(bytes, size, reading.words);
            });
        if (file_words) first.finish(reading.words);
      }
    }
  }
  if (held) {
    // The listing reads the filtered copy: no read, no filter.
    HeldReader from{reading.held.view(), 0};
    const SourceEnd end = scan_source(
        read_held, &from, scanner, reading.words,
        [&](std::string_view) {
          reading.words.start_file(mode, &reading.filter.names(), true);
        },
        [](unsigned char* block, std::size_t) {
          return reinterpret_cast<const char*>(block);
        },
        lookup, lister, out);
    reading.held.clear();
    if (scanner.memory_short()) lister.note_field_cut();
    return end;
  }
  const SourceEnd end = scan_source(
      read, context, scanner, reading.words,
      [&](std::string_view start) {
        mode = mode_of_text(options, name, standard_input, start);
        reading.filter.start(mode);
        reading.words.start_file(
            mode,
            mode.mode == FileMode::kText ? nullptr : &reading.filter.names(),
            file_words);
      },
      [&](unsigned char* block, std::size_t size) {
        if (mode.mode == FileMode::kText) {
          return reinterpret_cast<const char*>(block);
        }
        char* bytes = reinterpret_cast<char*>(block);
        reading.filter.filter(bytes, size, bytes);
        return static_cast<const char*>(bytes);
      },
      lookup, lister, out);
  if (scanner.memory_short()) lister.note_field_cut();
  return end;
}

// Tells of a text that could not be read through; what was listed of it
// before the failure stands, so the message comes after it.
void report_read_error(std::FILE* err, std::string_view name, Status error,
                       FdWriter& out) {
  out.flush();
  report(err, name, error.code());
}

// Writes out the rest of the list and gives the exit status.
int finish(FdWriter& out, const Lister& lister, bool trouble, std::FILE* err) {
  if (!out.flush()) {
    std::fprintf(err, "spellcheck-list: write error: %s\n",
                 std::strerror(out.error()));
    return kListTrouble;
  }
  if (lister.memory_short()) {
    std::fputs(
        "spellcheck-list: memory exhausted: --unique may have listed a word "
        "more than once\n",
        err);
    trouble = true;
  }
  if (lister.suggestion_indexes_short() && !lister.suggestions_short()) {
    // The list is whole: told, and the status stays what it is.
    std::fputs(
        "spellcheck-list: memory short: suggestions without their indexes\n",
        err);
  }
  if (lister.suggestions_short()) {
    std::fputs(
        "spellcheck-list: memory exhausted: words listed without "
        "suggestions\n",
        err);
    trouble = true;
  }
  if (lister.field_cut()) {
    std::fputs(
        "spellcheck-list: memory exhausted: a run of text without white space "
        "was checked in parts\n",
        err);
    trouble = true;
  }
  if (trouble) return kListTrouble;
  return lister.found() ? kListSomeFound : kListNoneFound;
}

// A run over files, as the callbacks of a walk see it.
struct FileRun {
  const ListOptions& options;
  ModeReading& reading;
  WordLookup& lookup;
  Lister& lister;
  FdWriter& out;
  std::FILE* err;
  bool trouble;
  // The dictionary could not be read through: the run ends.
  bool dictionary_failed;
  // The lists of words of the files' folders; nullptr when none apply.
  FolderWords* folders;
};

// Whether `fd` is open on a regular file, which can be read again.
bool is_regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Lists the open file `fd` under `shown`, accepting the words of
// `folder_words` too.
void list_open_file(FileRun& run, std::string_view shown, bool standard_input,
                    int fd, const AcceptedChain* folder_words) {
  const SourceEnd end =
      list_source(read_fd, &fd, shown, standard_input, run.options, run.reading,
                  run.lookup, run.lister, run.out, folder_words,
                  !standard_input && is_regular(fd) ? fd : -1);
  if (end.dictionary) {
    run.out.flush();
    run.lookup.tell_failure(run.err);
    run.dictionary_failed = true;
  } else if (!end.status.ok()) {
    report_read_error(run.err, shown, end.status, run.out);
    run.trouble = true;
  }
}

// Tells of a file or folder of a walk that could not be read.
void tell_walk_trouble(void* context, const char* path, int error) {
  auto& run = *static_cast<FileRun*>(context);
  report_read_error(run.err, path, Status::failed(error), run.out);
  run.trouble = true;
}

// Lists the text files below the directory `dir` (nullptr: the current
// one) that `filter` leaves in.
void list_directory(FileRun& run, WalkFilter& filter, const char* dir) {
  struct Walk {
    FileRun& run;
    WalkFilter& filter;
  } walk{run, filter};
  filter.start(dir);
  if (run.folders != nullptr) run.folders->start(dir);
  WalkVisitor visitor;
  visitor.context = &walk;
  visitor.file = [](void* context, const char* path, int fd) {
    FileRun& r = static_cast<Walk*>(context)->run;
    list_open_file(r, path, false, fd,
                   r.folders == nullptr ? nullptr : r.folders->current());
  };
  visitor.trouble = [](void* context, const char* path, int error) {
    tell_walk_trouble(&static_cast<Walk*>(context)->run, path, error);
  };
  visitor.stop = [](void* context) {
    const FileRun& r = static_cast<Walk*>(context)->run;
    return r.out.failed() || r.dictionary_failed;
  };
  visitor.wanted = [](void* context, const char* name, const char* path,
                      bool directory) {
    return static_cast<Walk*>(context)->filter.wanted(name, path, directory);
  };
  visitor.enter = [](void* context, int dir_fd, const char* name,
                     const char* path) {
    auto* w = static_cast<Walk*>(context);
    w->filter.enter(dir_fd, name, path);
    if (w->run.folders != nullptr) w->run.folders->enter(dir_fd, name, path);
  };
  visitor.leave = [](void* context) {
    auto* w = static_cast<Walk*>(context);
    w->filter.leave();
    if (w->run.folders != nullptr) w->run.folders->leave();
  };
  walk_directory(dir, visitor);
}

bool is_directory(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

int list_files(const ListOptions& options, ModeReading& reading,
               WordLookup& lookup, Lister& lister, FdWriter& out,
               std::FILE* err) {
  // The lists of the folders apply unless the settings are turned off or
  // spellcheck's answers are asked for.
  FolderWords folders(err);
  FileRun run{options,
              reading,
              lookup,
              lister,
              out,
              err,
              false,
              false,
              options.strict || options.no_config ? nullptr : &folders};
  WalkFilter filter(options, tell_walk_trouble, &run);
  const char* const stdin_name = "-";
  const int count = options.file_count;
  // With -r and no file, the current directory, as grep -r reads it.
  if (count == 0 && options.recursive) {
    list_directory(run, filter, nullptr);
    return finish(out, lister,
                  run.trouble || run.dictionary_failed || folders.trouble(),
                  err);
  }
  for (int i = 0; i == 0 || i < count; ++i) {
    const char* name = count == 0 ? stdin_name : options.files[i];
    const bool is_stdin = std::strcmp(name, "-") == 0;
    const std::string_view shown = is_stdin ? kStandardInputName : name;
    if (options.recursive && !is_stdin && is_directory(name)) {
      list_directory(run, filter, name);
      if (out.failed() || run.dictionary_failed) break;
      continue;
    }
    int fd = is_stdin ? 0 : open_input_file(name);
    if (fd < 0) {
      report(err, shown, errno);
      run.trouble = true;
      continue;
    }
    const AcceptedChain* folder_words = is_stdin || run.folders == nullptr
                                            ? nullptr
                                            : run.folders->for_file(name);
    list_open_file(run, shown, is_stdin, fd, folder_words);
    if (!is_stdin) close(fd);
    if (run.dictionary_failed) break;
    if (out.failed()) break;
  }
  return finish(out, lister,
                run.trouble || run.dictionary_failed || folders.trouble(), err);
}

}  // namespace

int list_unknown_words(const ListOptions& options, WordLookup& lookup,
                       int out_fd, std::FILE* err,
                       const AcceptedWords* accepted,
                       WordSuggestions* suggestions,
                       const AcceptedWords* code_words) {
  FdWriter out(out_fd);
  Lister lister(options, lookup, accepted, out, suggestions);
  lister.set_code_words(code_words);
  ModeReading* reading = new_reading(lister, err);
  if (reading == nullptr) return kListTrouble;
  const int status = list_files(options, *reading, lookup, lister, out, err);
  delete_reading(reading);
  return status;
}

int list_text(const ListOptions& options, WordLookup& lookup,
              ByteReader::ReadFunction read, void* context,
              std::string_view name, int out_fd, std::FILE* err,
              const AcceptedWords* accepted, WordSuggestions* suggestions,
              const AcceptedWords* code_words) {
  FdWriter out(out_fd);
  Lister lister(options, lookup, accepted, out, suggestions);
  lister.set_code_words(code_words);
  ModeReading* reading = new_reading(lister, err);
  if (reading == nullptr) return kListTrouble;
  const SourceEnd end = list_source(read, context, name, false, options,
                                    *reading, lookup, lister, out);
  delete_reading(reading);
  if (end.dictionary) {
    out.flush();
    lookup.tell_failure(err);
  } else if (!end.status.ok()) {
    report_read_error(err, name, end.status, out);
  }
  return finish(out, lister, !end.status.ok(), err);
}

namespace {

// A text held whole, read as a ByteReader::ReadFunction reads a file.
struct HeldText {
  std::string_view rest;
};

long read_held_text(void* context, unsigned char* buffer, std::size_t size) {
  auto* held = static_cast<HeldText*>(context);
  const std::size_t n = std::min(size, held->rest.size());
  if (n == 0) return 0;  // an empty text may have no bytes at all
  std::memcpy(buffer, held->rest.data(), n);
  held->rest.remove_prefix(n);
  return static_cast<long>(n);
}

}  // namespace

bool find_listed_words(const ListOptions& options, WordLookup& lookup,
                       const AcceptedWords* accepted,
                       const AcceptedWords* code_words,
                       const AcceptedChain* folder_words, std::string_view name,
                       std::string_view text, Lister::PlaceFunction found,
                       void* context, std::FILE* err, bool* field_cut) {
  // Nothing is written: every unknown word goes to `found`, its place in
  // bytes, from which the caller finds its offset.
  ListOptions in_bytes = options;
  in_bytes.byte_columns = true;
  FdWriter out(-1);
  Lister lister(in_bytes, lookup, accepted, out, nullptr);
  lister.set_code_words(code_words);
  lister.set_place_sink(found, context);
  ModeReading* reading = new_reading(lister, err);
  if (reading == nullptr) return false;
  HeldText held{text};
  const SourceEnd end =
      list_source(read_held_text, &held, name, false, in_bytes, *reading,
                  lookup, lister, out, folder_words);
  delete_reading(reading);
  *field_cut = lister.field_cut();
  return end.status.ok();
}
