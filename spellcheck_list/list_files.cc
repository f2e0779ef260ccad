#include "spellcheck_list/list_files.h"

#include <errno.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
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

// The blocks of a text as they are read, one set for each thread that
// lists files; the filter of a mode rewrites them in place.
thread_local unsigned char g_block[kIoBlockSize];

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
  unsigned char* const block = g_block;
  Status status;
  bool first = true;
  for (;;) {
    const long n = read(context, block, kIoBlockSize);
    if (n < 0) {
      status = Status::from_errno();
      break;
    }
    const auto size = static_cast<std::size_t>(n);
    if (first) {
      prepare(std::string_view(reinterpret_cast<const char*>(block), size));
      first = false;
    }
    if (n == 0) break;
    const char* bytes = filter(block, size);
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

// Writes out the rest of the list and gives the exit status, from what
// the `count` listers of the run found.
int finish(FdWriter& out, const Lister* const* listers, int count, bool trouble,
           std::FILE* err) {
  if (!out.flush()) {
    std::fprintf(err, "spellcheck-list: write error: %s\n",
                 std::strerror(out.error()));
    return kListTrouble;
  }
  bool memory_short = false;
  bool indexes_short = false;
  bool suggestions_short = false;
  bool field_cut = false;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    const Lister& lister = *listers[i];
    memory_short |= lister.memory_short();
    indexes_short |= lister.suggestion_indexes_short();
    suggestions_short |= lister.suggestions_short();
    field_cut |= lister.field_cut();
    found |= lister.found();
  }
  if (memory_short) {
    std::fputs(
        "spellcheck-list: memory exhausted: --unique may have listed a word "
        "more than once\n",
        err);
    trouble = true;
  }
  if (indexes_short && !suggestions_short) {
    // The list is whole: told, and the status stays what it is.
    std::fputs(
        "spellcheck-list: memory short: suggestions without their indexes\n",
        err);
  }
  if (suggestions_short) {
    std::fputs(
        "spellcheck-list: memory exhausted: words listed without "
        "suggestions\n",
        err);
    trouble = true;
  }
  if (field_cut) {
    std::fputs(
        "spellcheck-list: memory exhausted: a run of text without white space "
        "was checked in parts\n",
        err);
    trouble = true;
  }
  if (trouble) return kListTrouble;
  return found ? kListSomeFound : kListNoneFound;
}

int finish(FdWriter& out, const Lister& lister, bool trouble, std::FILE* err) {
  const Lister* const listers[] = {&lister};
  return finish(out, listers, 1, trouble, err);
}

struct FileJobs;

// What the lists of the folders tell (a list that cannot be read), held
// to be told in its place among the lines, once those of the files before
// it are written: by threads or not, the list and the messages then come
// in one order through one pipe.
struct WalkMessages {
  WalkMessages() : file(open_memstream(&text, &size)) {}
  ~WalkMessages() {
    if (file != nullptr) std::fclose(file);
    std::free(text);
  }
  WalkMessages(const WalkMessages&) = delete;
  WalkMessages& operator=(const WalkMessages&) = delete;
  // Where they are told: the held text, or else `err` at once.
  std::FILE* to(std::FILE* err) const { return file != nullptr ? file : err; }

  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* file;
  std::size_t written = 0;
};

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
  // The threads that list the files, or nullptr when this one does.
  FileJobs* jobs;
  WalkMessages* walk_messages;
};

// The jobs that the ring holds for each thread: enough that the threads
// go on with the files after a long one while it is listed.
constexpr std::size_t kSlotsPerThread = 64;

// The blocks in which a job's list is read back when it cannot be copied
// by the kernel.
constexpr std::size_t kCopyBlockSize = 64 * 1024;

// The stack of a thread that lists files.
constexpr std::size_t kJobStackSize = 1024 * 1024;

// One file of a run with several jobs, listed by a thread into its own
// output, which the run then writes out in file order.
struct FileJob {
  char* shown = nullptr;  // malloc'ed
  bool standard_input = false;
  int fd = -1;  // a descriptor of the job's own, closed once it is read
  const AcceptedChain* folder_words = nullptr;
  int out_fd = -1;  // the slot's memory file, which holds the job's list
  // What the job told (read errors), malloc'ed by open_memstream.
  char* message = nullptr;
  std::size_t message_size = 0;
  bool trouble = false;
  bool dictionary_failed = false;
  int write_error = 0;  // a write to out_fd failed with this errno
  bool done = false;
};

// A thread of the run, with its own lookup (whose caches are its own),
// lister and buffers.
struct JobThread {
  JobThread(const ListOptions& options, WordLookup& word_lookup,
            const AcceptedWords* accepted, const AcceptedWords* code_words)
      : lookup(word_lookup),
        out(-1),
        lister(options, word_lookup, accepted, out, nullptr) {
    lister.set_code_words(code_words);
  }
  FileJobs* jobs = nullptr;
  WordLookup& lookup;
  FdWriter out;
  Lister lister;
  ModeReading* reading = nullptr;
  pthread_t thread{};
  bool started = false;
};

// The threads and a ring of jobs: the run fills slots in file order, the
// threads list them in any order, and the run writes each out once those
// before it are written. The ring's size bounds the memory and the
// descriptors held.
struct FileJobs {
  const ListOptions* options = nullptr;
  int out_fd = -1;  // the run's output
  // Whether the lists are copied to out_fd by sendfile.
  bool copy_by_kernel = true;
  char* buffer = nullptr;  // kCopyBlockSize bytes, for the other copies
  JobThread** threads = nullptr;
  int thread_count = 0;
  FileJob* slots = nullptr;
  std::size_t slot_count = 0;
  // Jobs numbered from 0: [written, filled) are in the ring, [taken,
  // filled) wait for a thread.
  std::size_t written = 0;
  std::size_t taken = 0;
  std::size_t filled = 0;
  bool closing = false;
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t job_ready = PTHREAD_COND_INITIALIZER;
  pthread_cond_t job_done = PTHREAD_COND_INITIALIZER;
};

// Whether `fd` is open on a regular file, which can be read again.
bool is_regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Lists the job `job` with the thread `thread`.
void run_job(JobThread& thread, FileJob& job) {
  std::FILE* told = open_memstream(&job.message, &job.message_size);
  std::FILE* err = told != nullptr ? told : stderr;
  thread.out.set_fd(job.out_fd);
  const SourceEnd end =
      list_source(read_fd, &job.fd, job.shown, job.standard_input,
                  *thread.jobs->options, *thread.reading, thread.lookup,
                  thread.lister, thread.out, job.folder_words,
                  !job.standard_input && is_regular(job.fd) ? job.fd : -1);
  thread.out.flush();
  if (end.dictionary) {
    thread.lookup.tell_failure(err);
    job.dictionary_failed = true;
  } else if (!end.status.ok()) {
    report(err, job.shown, end.status.code());
    job.trouble = true;
  }
  if (thread.out.failed()) job.write_error = thread.out.error();
  close(job.fd);
  job.fd = -1;
  if (told != nullptr) std::fclose(told);
}

void* job_thread_main(void* context) {
  auto& thread = *static_cast<JobThread*>(context);
  FileJobs& jobs = *thread.jobs;
  pthread_mutex_lock(&jobs.lock);
  for (;;) {
    while (jobs.taken == jobs.filled && !jobs.closing) {
      pthread_cond_wait(&jobs.job_ready, &jobs.lock);
    }
    if (jobs.taken == jobs.filled) break;
    FileJob& job = jobs.slots[jobs.taken++ % jobs.slot_count];
    pthread_mutex_unlock(&jobs.lock);
    run_job(thread, job);
    pthread_mutex_lock(&jobs.lock);
    job.done = true;
    pthread_cond_signal(&jobs.job_done);
  }
  pthread_mutex_unlock(&jobs.lock);
  return nullptr;
}

// Writes the list of `job` to the run's output: what is buffered first,
// then the job's memory file copied by the kernel; read and put through
// the buffer where the output takes no such copy.
void copy_job_list(FileRun& run, FileJob& job) {
  FileJobs& jobs = *run.jobs;
  off_t at = 0;
  const off_t size = lseek(job.out_fd, 0, SEEK_END);
  if (size > 0 && size >= static_cast<off_t>(FdWriter::kBufferSize) &&
      jobs.copy_by_kernel && run.out.flush()) {
    while (at < size) {
      const ssize_t n = sendfile(jobs.out_fd, job.out_fd, &at,
                                 static_cast<std::size_t>(size - at));
      if (n > 0) continue;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EINVAL || errno == ENOSYS) && at == 0) {
        jobs.copy_by_kernel = false;  // read and put from here on
        break;
      }
      run.out.fail(n < 0 ? errno : EIO);
      return;
    }
  }
  for (;;) {
    const ssize_t n = pread(job.out_fd, jobs.buffer, kCopyBlockSize, at);
    if (n <= 0) {
      if (n < 0 && job.write_error == 0) job.write_error = errno;
      break;
    }
    run.out.put(std::string_view(jobs.buffer, static_cast<std::size_t>(n)));
    at += n;
  }
}

// Writes out the oldest job of the ring once it is listed, as the run
// with one job would have written it, and frees its slot.
void write_oldest_job(FileRun& run) {
  FileJobs& jobs = *run.jobs;
  FileJob& job = jobs.slots[jobs.written % jobs.slot_count];
  pthread_mutex_lock(&jobs.lock);
  while (!job.done) pthread_cond_wait(&jobs.job_done, &jobs.lock);
  pthread_mutex_unlock(&jobs.lock);
  // Once the list has stopped (a failed write, a dictionary that could not
  // be read through), what was listed after it is dropped.
  if (!run.out.failed() && !run.dictionary_failed) {
    copy_job_list(run, job);
    if (job.message_size > 0) {
      run.out.flush();
      std::fwrite(job.message, 1, job.message_size, run.err);
    }
    if (job.write_error != 0) run.out.fail(job.write_error);
    if (job.trouble) run.trouble = true;
    if (job.dictionary_failed) run.dictionary_failed = true;
  }
  // Emptied for the next job, which writes from its start again.
  if ((ftruncate(job.out_fd, 0) != 0 || lseek(job.out_fd, 0, SEEK_SET) != 0) &&
      job.write_error == 0) {
    run.out.fail(errno);
  }
  std::free(job.message);
  std::free(job.shown);
  const int out_fd = job.out_fd;
  job = FileJob();
  job.out_fd = out_fd;
  ++jobs.written;
}

// Writes out every job in the ring.
void write_all_jobs(FileRun& run) {
  if (run.jobs == nullptr) return;
  while (run.jobs->written < run.jobs->filled) write_oldest_job(run);
}

// Writes out what the folders' lists told since it was last looked at,
// in its place: after the lines of every file handed over before it.
void tell_walk_messages(FileRun& run) {
  WalkMessages& told = *run.walk_messages;
  if (told.file == nullptr) return;
  std::fflush(told.file);
  if (told.size == told.written) return;
  write_all_jobs(run);
  if (!run.out.failed() && !run.dictionary_failed) {
    run.out.flush();
    std::fwrite(told.text + told.written, 1, told.size - told.written, run.err);
  }
  told.written = told.size;
}

// Hands the open file `fd` over to a thread, as list_open_file lists it.
void hand_over_file(FileRun& run, std::string_view shown, bool standard_input,
                    int fd, const AcceptedChain* folder_words) {
  FileJobs& jobs = *run.jobs;
  if (jobs.filled - jobs.written == jobs.slot_count) write_oldest_job(run);
  int own = dup(fd);
  if (own < 0) {
    // Descriptors run short: those of the jobs in the ring are given back.
    write_all_jobs(run);
    own = dup(fd);
  }
  char* name = static_cast<char*>(std::malloc(shown.size() + 1));
  if (own < 0 || name == nullptr) {
    const int error = own < 0 ? errno : ENOMEM;
    if (own >= 0) close(own);
    std::free(name);
    write_all_jobs(run);
    report_read_error(run.err, shown, Status::failed(error), run.out);
    run.trouble = true;
    return;
  }
  std::memcpy(name, shown.data(), shown.size());
  name[shown.size()] = '\0';
  FileJob& job = jobs.slots[jobs.filled % jobs.slot_count];
  job.shown = name;
  job.standard_input = standard_input;
  job.fd = own;
  job.folder_words = folder_words;
  pthread_mutex_lock(&jobs.lock);
  ++jobs.filled;
  pthread_cond_signal(&jobs.job_ready);
  pthread_mutex_unlock(&jobs.lock);
}

// Ends the threads of `jobs` and frees them and it.
void end_jobs(FileJobs* jobs) {
  pthread_mutex_lock(&jobs->lock);
  jobs->closing = true;
  pthread_cond_broadcast(&jobs->job_ready);
  pthread_mutex_unlock(&jobs->lock);
  for (int i = 0; i < jobs->thread_count; ++i) {
    JobThread* thread = jobs->threads[i];
    if (thread == nullptr) continue;
    if (thread->started) pthread_join(thread->thread, nullptr);
    if (thread->reading != nullptr) delete_reading(thread->reading);
    thread->~JobThread();
    std::free(thread);
  }
  for (std::size_t i = 0; i < jobs->slot_count; ++i) {
    if (jobs->slots[i].out_fd >= 0) close(jobs->slots[i].out_fd);
  }
  std::free(jobs->threads);
  std::free(jobs->slots);
  std::free(jobs->buffer);
  jobs->~FileJobs();
  std::free(jobs);
}

// The threads of a run over the lookups `lookups`, one a thread, with
// their ring; nullptr when they cannot be had (the run then lists the
// files in this thread).
FileJobs* start_jobs(const ListOptions& options, int out_fd,
                     WordLookup* const* lookups, int count,
                     const AcceptedWords* accepted,
                     const AcceptedWords* code_words, std::FILE* err) {
  void* room = std::malloc(sizeof(FileJobs));
  if (room == nullptr) return nullptr;
  auto* jobs = ::new (room) FileJobs();
  jobs->options = &options;
  jobs->out_fd = out_fd;
  jobs->slot_count = kSlotsPerThread * static_cast<std::size_t>(count);
  // Each slot holds two descriptors (its memory file and the file read);
  // they take at most a quarter of what the process may open, so that the
  // walk has the rest as with one thread.
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 &&
      files.rlim_cur != RLIM_INFINITY) {
    const std::size_t most = static_cast<std::size_t>(files.rlim_cur / 8);
    if (most < 4) {
      jobs->slot_count = 0;
      end_jobs(jobs);
      return nullptr;
    }
    jobs->slot_count = std::min(jobs->slot_count, most);
  }
  jobs->slots =
      static_cast<FileJob*>(std::malloc(sizeof(FileJob) * jobs->slot_count));
  jobs->threads = static_cast<JobThread**>(
      std::calloc(static_cast<std::size_t>(count), sizeof(JobThread*)));
  jobs->buffer = static_cast<char*>(std::malloc(kCopyBlockSize));
  bool ok = jobs->slots != nullptr && jobs->threads != nullptr &&
            jobs->buffer != nullptr;
  if (jobs->slots != nullptr) {
    for (std::size_t i = 0; i < jobs->slot_count; ++i) {
      ::new (&jobs->slots[i]) FileJob();
      if (ok) {
        jobs->slots[i].out_fd = memfd_create("spellcheck-list", MFD_CLOEXEC);
        ok = jobs->slots[i].out_fd >= 0;
      }
    }
  } else {
    jobs->slot_count = 0;
  }
  if (jobs->threads != nullptr) jobs->thread_count = count;
  for (int i = 0; ok && i < count; ++i) {
    void* thread_room = std::malloc(sizeof(JobThread));
    if (thread_room == nullptr) {
      ok = false;
      break;
    }
    auto* thread = ::new (thread_room)
        JobThread(options, *lookups[i], accepted, code_words);
    jobs->threads[i] = thread;
    thread->jobs = jobs;
    thread->reading = new_reading(thread->lister, err);
    ok = thread->reading != nullptr;
  }
  // The threads' stacks are as large as the lister needs, whatever the
  // limit of the main stack (from which they are sized by default).
  pthread_attr_t attributes;
  const bool attributes_made = pthread_attr_init(&attributes) == 0;
  if (attributes_made) pthread_attr_setstacksize(&attributes, kJobStackSize);
  for (int i = 0; ok && i < count; ++i) {
    JobThread* thread = jobs->threads[i];
    thread->started =
        pthread_create(&thread->thread, attributes_made ? &attributes : nullptr,
                       job_thread_main, thread) == 0;
    ok = thread->started;
  }
  if (attributes_made) pthread_attr_destroy(&attributes);
  if (!ok) {
    end_jobs(jobs);
    return nullptr;
  }
  return jobs;
}

// Lists the open file `fd` under `shown`, accepting the words of
// `folder_words` too.
void list_open_file(FileRun& run, std::string_view shown, bool standard_input,
                    int fd, const AcceptedChain* folder_words) {
  if (run.jobs != nullptr) {
    hand_over_file(run, shown, standard_input, fd, folder_words);
    return;
  }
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
  write_all_jobs(run);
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
  tell_walk_messages(run);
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
    tell_walk_messages(w->run);
  };
  visitor.leave = [](void* context) {
    auto* w = static_cast<Walk*>(context);
    w->filter.leave();
    if (w->run.folders != nullptr) {
      // The jobs that accept the words of a list are listed before it is
      // freed.
      if (w->run.folders->leave_frees_list()) write_all_jobs(w->run);
      w->run.folders->leave();
    }
  };
  walk_directory(dir, visitor);
  write_all_jobs(run);
}

bool is_directory(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives the exit status of `run`, once its jobs are written out, from the
// listers of its threads too; `trouble`: other trouble of the run.
int finish_run(FileRun& run, bool trouble) {
  write_all_jobs(run);
  trouble = trouble || run.trouble || run.dictionary_failed;
  FileJobs* jobs = run.jobs;
  const int count = jobs == nullptr ? 0 : jobs->thread_count;
  const Lister* listers[kMostJobs + 1] = {&run.lister};
  for (int i = 0; i < count; ++i) listers[i + 1] = &jobs->threads[i]->lister;
  return finish(run.out, listers, count + 1, trouble, run.err);
}

int list_files(const ListOptions& options, ModeReading& reading,
               WordLookup& lookup, Lister& lister, FdWriter& out,
               std::FILE* err, FileJobs* jobs) {
  // The lists of the folders apply unless the settings are turned off or
  // spellcheck's answers are asked for.
  WalkMessages walk_messages;
  FolderWords folders(walk_messages.to(err));
  FileRun run{options,
              reading,
              lookup,
              lister,
              out,
              err,
              false,
              false,
              options.strict || options.no_config ? nullptr : &folders,
              jobs,
              &walk_messages};
  WalkFilter filter(options, tell_walk_trouble, &run);
  const char* const stdin_name = "-";
  const int count = options.file_count;
  // With -r and no file, the current directory, as grep -r reads it.
  if (count == 0 && options.recursive) {
    list_directory(run, filter, nullptr);
    return finish_run(
        run, run.trouble || run.dictionary_failed || folders.trouble());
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
      const int error = errno;
      write_all_jobs(run);
      if (out.failed() || run.dictionary_failed) break;
      report_read_error(err, shown, Status::failed(error), out);
      run.trouble = true;
      continue;
    }
    const AcceptedChain* folder_words = is_stdin || run.folders == nullptr
                                            ? nullptr
                                            : run.folders->for_file(name);
    tell_walk_messages(run);
    list_open_file(run, shown, is_stdin, fd, folder_words);
    if (!is_stdin) close(fd);
    if (run.dictionary_failed) break;
    if (out.failed()) break;
  }
  return finish_run(run, folders.trouble());
}

}  // namespace

int list_unknown_words(const ListOptions& options, WordLookup& lookup,
                       int out_fd, std::FILE* err,
                       const AcceptedWords* accepted,
                       WordSuggestions* suggestions,
                       const AcceptedWords* code_words,
                       const JobLookups& job_lookups) {
  FdWriter out(out_fd);
  Lister lister(options, lookup, accepted, out, suggestions);
  lister.set_code_words(code_words);
  ModeReading* reading = new_reading(lister, err);
  if (reading == nullptr) return kListTrouble;
  FileJobs* jobs = nullptr;
  if (job_lookups.count > 1) {
    // A list read when first asked for is read now, before the threads
    // that share it ask at once.
    if (accepted != nullptr) accepted->size();
    if (code_words != nullptr) code_words->size();
    jobs = start_jobs(options, out_fd, job_lookups.lookups, job_lookups.count,
                      accepted, code_words, err);
  }
  const int status =
      list_files(options, *reading, lookup, lister, out, err, jobs);
  if (jobs != nullptr) end_jobs(jobs);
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
