// The built checker programs where the system runs short: an address
// space too small for what the files hold, a disk that takes only part of
// the index, several first runs at once in one directory, and output that
// cannot be written. Each run is a child process whose limits are set
// between fork and exec; standard output, standard error, the exit status
// and the files left behind are compared byte for byte.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "run_program.h"

#if defined(__SANITIZE_ADDRESS__)
#define CHECKER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHECKER_UNDER_ASAN 1
#endif
#endif

namespace {

using testing_support::read_file;
using testing_support::TempDir;

const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kSmall = SPELLCHECK_SMALL_PATH;

constexpr char kBuildRefused[] =
    "dictionary index too large or run out of memeory !!\n";
constexpr char kLoadRefused[] =
    "dictinary index too long or run out of memory !!\n";

// Where the child's standard output goes.
enum class Output { kCaptured, kDevFull, kClosed };

struct Limits {
  rlim_t address_space = RLIM_INFINITY;  // RLIMIT_AS, bytes
  rlim_t file_size = RLIM_INFINITY;      // RLIMIT_FSIZE, bytes
  bool as_nobody = false;  // run as the user nobody when started by root
};

constexpr uid_t kNobody = 65534;

struct ChildRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + the signal that ended it
};

// Starts `program` in `dir` with `args` under `limits`; returns its pid.
// SIGXFSZ and SIGPIPE have their default actions: the program itself must
// turn a write past the file size limit into a told failure.
pid_t start(const std::string& program, const std::vector<std::string>& args,
            const std::string& dir, const Limits& limits, Output output,
            const std::string& out_path, const std::string& err_path) {
  std::vector<std::string> storage = {program};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(126);
  const int in = open("/dev/null", O_RDONLY);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int out = -1;
  if (output == Output::kCaptured) {
    out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else if (output == Output::kDevFull) {
    out = open("/dev/full", O_WRONLY);
  }
  if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(err, 2) < 0) _exit(126);
  if (output == Output::kClosed) {
    close(1);
  } else if (out < 0 || dup2(out, 1) < 0) {
    _exit(126);
  }
  signal(SIGXFSZ, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  const struct rlimit as = {limits.address_space, limits.address_space};
  const struct rlimit fsize = {limits.file_size, limits.file_size};
  if (setrlimit(RLIMIT_AS, &as) != 0 || setrlimit(RLIMIT_FSIZE, &fsize) != 0) {
    _exit(126);
  }
  if (limits.as_nobody && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
       setuid(kNobody) != 0)) {
    _exit(126);
  }
  execv(program.c_str(), argv.data());
  _exit(127);
}

int wait_for(pid_t pid) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  return WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : -1;
}

ChildRun run(const std::string& program, const std::vector<std::string>& args,
             const std::string& dir, const Limits& limits = Limits(),
             Output output = Output::kCaptured) {
  TempDir scratch;
  const std::string out = scratch.file("out");
  const std::string err = scratch.file("err");
  ChildRun r;
  r.status = wait_for(start(program, args, dir, limits, output, out, err));
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

// The names in `dir`, but `dict`, `dictdx` and `text*`: what a run left
// behind (a temporary index file, for example).
std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name == "dict" || name == "dictdx" ||
        name.rfind("text", 0) == 0) {
      continue;
    }
    names.push_back(name);
  }
  closedir(d);
  return names;
}

// A file of `size` bytes: `head`, then `fill` repeated, then `tail`,
// written in large blocks.
void write_big(const std::string& path, const std::string& head, char fill,
               std::size_t size, const std::string& tail) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(head.data(), 1, head.size(), f);
  const std::string block(1 << 20, fill);
  std::size_t left = size - head.size() - tail.size();
  while (left > 0) {
    const std::size_t n = left < block.size() ? left : block.size();
    std::fwrite(block.data(), 1, n, f);
    left -= n;
  }
  std::fwrite(tail.data(), 1, tail.size(), f);
  ASSERT_EQ(0, std::fclose(f));
}

constexpr rlim_t kMiB = 1024 * 1024;

bool under_asan() {
#ifdef CHECKER_UNDER_ASAN
  return true;
#else
  return false;
#endif
}

// --- Address space --------------------------------------------------------

// An index of 2,000 words of 100,000 bytes each cannot be held in 100,000
// KiB: loading stops at the first word that finds no memory, with the load
// message once, and the run goes on with the entries loaded.
TEST(AddressSpaceTest, IndexOfLongWordsStopsLoading) {
  if (under_asan()) GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  TempDir dir;
  dir.write("dict", "apple zebra\n");
  dir.write("text", "zebra qq\n");
  {
    std::FILE* f = std::fopen(dir.file("dictdx").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    const std::string line = std::string(100000, 'a') + " 0\n";
    for (int i = 0; i < 2000; ++i) std::fwrite(line.data(), 1, line.size(), f);
    ASSERT_EQ(0, std::fclose(f));
  }
  Limits limits;
  limits.address_space = 100000 * 1024;
  const ChildRun r = run(kSpellcheck, {"text"}, dir.path(), limits);
  EXPECT_EQ(std::string(kLoadRefused) + "zebra qq\n      **\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
}

// Sampled words larger than the address space while building: each is
// refused with the build message but written to the index in full; `dict`
// itself, too large to be mapped, is read through its window. The next
// run, loading that index, stops at the first such word.
TEST(AddressSpaceTest, WordsLargerThanMemoryWhileBuilding) {
  if (under_asan()) GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  TempDir dir;
  const std::size_t huge = 40 * kMiB;
  const std::string path = dir.file("dict");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    const std::string block(1 << 20, 'f');
    auto put = [&](const std::string& s) {
      std::fwrite(s.data(), 1, s.size(), f);
    };
    put("apple\nbb\ncc\ndd\nee\n");
    for (std::size_t i = 0; i < huge / block.size(); ++i) put(block);
    put("\ng\nh\ni\nj\n");
    const std::string k_block(1 << 20, 'k');
    for (std::size_t i = 0; i < huge / k_block.size(); ++i) put(k_block);
    put("\nl\nzebra\n");
    ASSERT_EQ(0, std::fclose(f));
  }
  dir.write("text", "apple zebra qq\n");
  Limits limits;
  limits.address_space = 32 * kMiB;
  ChildRun r = run(kSpellcheck, {"text"}, dir.path(), limits);
  const std::string checked = "apple zebra qq\n            **\n";
  EXPECT_EQ(std::string(kBuildRefused) + kBuildRefused + checked, r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
  // The index holds both long words whole: "apple 0", then each long word
  // with its offset in hexadecimal.
  auto line_size = [](std::size_t word, std::size_t offset) {
    char hex[32];
    return word + static_cast<std::size_t>(
                      std::snprintf(hex, sizeof hex, " %zx\n", offset));
  };
  const std::size_t first = 17;                     // "apple\nbb\ncc\ndd\nee"
  const std::size_t second = first + 1 + huge + 8;  // then "\ng\nh\ni\nj"
  struct stat st;
  ASSERT_EQ(0, stat(dir.file("dictdx").c_str(), &st));
  EXPECT_EQ(
      static_cast<off_t>(8 + line_size(huge, first) + line_size(huge, second)),
      st.st_size);
  EXPECT_TRUE(leftovers(dir.path()).empty());

  r = run(kSpellcheck, {"text"}, dir.path(), limits);
  EXPECT_EQ(std::string(kLoadRefused) + checked, r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
}

// A `dict` of 200 MB (one word, then blank lines) under a limit of 150 MB:
// it cannot be mapped and is read through its window, with the same
// answers.
TEST(AddressSpaceTest, DictionaryLargerThanTheAddressSpace) {
  if (under_asan()) GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  TempDir dir;
  write_big(dir.file("dict"), "apple\n", '\n', 200 * 1000 * 1000, "");
  dir.write("text", "apple qq\n");
  Limits limits;
  limits.address_space = 150 * 1000 * 1000;
  for (int round = 0; round < 2; ++round) {  // built, then loaded
    const ChildRun r = run(kSpellcheck, {"text"}, dir.path(), limits);
    EXPECT_EQ("apple qq\n      **\n", r.out) << round;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("apple 0\n", read_file(dir.file("dictdx")));
  }
}

// The smallest address space in which a program of this build starts at
// all: `spellcheck` in a directory without `dict` says so and ends.
rlim_t smallest_start(const std::string& program) {
  TempDir empty;
  rlim_t lo = 0;
  rlim_t hi = 256 * kMiB;
  while (hi - lo > 64 * 1024) {
    const rlim_t mid = lo + (hi - lo) / 2;
    Limits limits;
    limits.address_space = mid;
    const ChildRun r = run(program, {}, empty.path(), limits);
    if (r.status == 1 && r.err == "Can't open dict!\n") {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

// A letter checked under falling limits: from the smallest address space
// in which the program starts, plus a little, every run gives the exact
// output of an unlimited run, both when it builds the index and when it
// loads it.
TEST(AddressSpaceTest, LetterUnderFallingLimits) {
  if (under_asan()) GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  TempDir dir;
  std::string dict;
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "w%06d", i * 3);
    dict += word;
    dict += '\n';
    if (i % 37 == 0) text += std::string(word) + (i % 5 == 0 ? ",\n" : " ");
    if (i % 101 == 0) text += "Zzz ";
  }
  dir.write("dict", dict);
  dir.write("text", text);
  for (const std::string& program : {kSpellcheck, kSmall}) {
    unlink(dir.file("dictdx").c_str());
    const ChildRun expected = run(program, {"text"}, dir.path());
    ASSERT_EQ(1, expected.status);
    ASSERT_EQ("", expected.err);
    const std::string index = read_file(dir.file("dictdx"));
    const rlim_t floor = smallest_start(program);
    for (rlim_t limit = floor + 24 * kMiB; limit >= floor + kMiB;
         limit -= kMiB / 2) {
      for (int build = 0; build < 2; ++build) {
        if (build == 1) unlink(dir.file("dictdx").c_str());
        Limits limits;
        limits.address_space = limit;
        const ChildRun r = run(program, {"text"}, dir.path(), limits);
        ASSERT_EQ(expected.out, r.out)
            << program << " at " << limit / 1024 << " KiB, build " << build;
        ASSERT_EQ("", r.err) << limit;
        ASSERT_EQ(1, r.status) << limit;
        ASSERT_EQ(index, read_file(dir.file("dictdx"))) << limit;
      }
    }
  }
}

// --- A full disk ------------------------------------------------------------

// A file size limit that lets `dict` in but not all of the index: the
// index is not written, the run says so on standard error and answers as
// with a complete index; no part of the index is left. The next run builds
// it whole.
TEST(FullDiskTest, IndexThatDoesNotFitIsNotLeftHalfWritten) {
  TempDir dir;
  std::string dict;
  for (int i = 0; i < 30000; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "w%06d\n", i);
    dict += word;
  }
  dir.write("dict", dict);
  dir.write("text", "w000000 w012345 w029999 w1 nope\n");
  const ChildRun full = run(kSpellcheck, {"text"}, dir.path());
  const std::string index = read_file(dir.file("dictdx"));
  ASSERT_GT(index.size(), 4096u);
  // (Standard output, a file here too, needs less than the smallest.)
  for (const rlim_t limit :
       {rlim_t{128}, rlim_t{4096}, static_cast<rlim_t>(index.size() / 2),
        static_cast<rlim_t>(index.size() - 1)}) {
    unlink(dir.file("dictdx").c_str());
    Limits limits;
    limits.file_size = limit;
    const ChildRun r = run(kSpellcheck, {"text"}, dir.path(), limits);
    EXPECT_EQ(full.out, r.out) << limit;
    EXPECT_EQ("spellcheck: dictdx not written: File too large\n", r.err)
        << limit;
    EXPECT_EQ(1, r.status);
    struct stat st;
    EXPECT_NE(0, stat(dir.file("dictdx").c_str(), &st)) << limit;
    EXPECT_TRUE(leftovers(dir.path()).empty()) << limit;
  }
  // Room for exactly the index.
  Limits limits;
  limits.file_size = index.size();
  const ChildRun r = run(kSpellcheck, {"text"}, dir.path(), limits);
  EXPECT_EQ(full.out, r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(index, read_file(dir.file("dictdx")));
  EXPECT_EQ(full.out, run(kSpellcheck, {"text"}, dir.path()).out);
}

// A run whose index cannot be written keeps an earlier, complete index
// file as it was.
TEST(FullDiskTest, UnreadableIndexIsNotReplacedByAHalfOne) {
  TempDir dir;
  std::string dict;
  for (int i = 100; i < 400; ++i) {
    dict.append("w").append(std::to_string(i)).append("\n");
  }
  dir.write("dict", dict);
  dir.write("text", "w100 w399 yak\n");
  dir.write("dictdx", "w100 0\nw300 320\n");
  // Not readable, so built again; as the user nobody when run by root,
  // whom permissions do not bind.
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0777));
  ASSERT_EQ(0, chmod(dir.file("dictdx").c_str(), 0200));
  if (geteuid() == 0) {
    ASSERT_EQ(0, chown(dir.file("dictdx").c_str(), kNobody, kNobody));
  }
  Limits limits;
  limits.file_size = 64;  // less than the index, more than the output
  limits.as_nobody = true;
  const ChildRun r = run(kSpellcheck, {"text"}, dir.path(), limits);
  chmod(dir.path().c_str(), 0700);
  chmod(dir.file("dictdx").c_str(), 0600);
  if (r.status == 126 || r.status == 127) {
    GTEST_SKIP() << "the user nobody cannot run the built program here";
  }
  EXPECT_EQ("w100 w399 yak\n          ***\n", r.out);
  EXPECT_EQ("spellcheck: dictdx not written: File too large\n", r.err);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("w100 0\nw300 320\n", dir.read("dictdx"));
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

// --- Where no temporary file can be made ------------------------------------

// Sets or clears the immutable attribute of `path`; false when the file
// system or the process's rights do not allow it.
bool set_immutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

// Keeps a directory immutable (no file can be created or removed in it,
// also by root) while it lives.
class Immutable {
 public:
  explicit Immutable(const std::string& dir) : dir_(dir) {
    on_ = set_immutable(dir_, true);
  }
  ~Immutable() {
    if (on_) set_immutable(dir_, false);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool on() const { return on_; }

 private:
  std::string dir_;
  bool on_;
};

// A directory in which no file can be created: without an index the run
// ends with "Can't open dictdx!" as before.
TEST(ReadOnlyDirectoryTest, NoIndexCanBeMade) {
  TempDir dir;
  dir.write("dict", "and\ncat\ndog\neel\nfig\ngnu\n");
  dir.write("text", "cat gnu yak\n");
  {
    Immutable locked(dir.path());
    if (!locked.on()) {
      GTEST_SKIP() << "the immutable attribute cannot be set here";
    }
    const ChildRun r = run(kSpellcheck, {"text"}, dir.path());
    EXPECT_EQ("", r.out);
    EXPECT_EQ("Can't open dictdx!\n", r.err);
    EXPECT_EQ(1, r.status);
  }
  EXPECT_FALSE(dir.exists("dictdx"));
}

TEST(ReadOnlyDirectoryTest, UnreadableIndexIsWrittenInPlace) {
  TempDir dir;
  dir.write("dict", "and\ncat\ndog\neel\nfig\ngnu\n");
  dir.write("text", "cat gnu yak\n");
  // Where no temporary file can be made, an existing index that is
  // writable but not readable is written in place. Permissions do not bind
  // root, so the run is made as the user nobody then: the directory is not
  // writable, the index writable but not readable.
  const bool root = geteuid() == 0;
  dir.write("dictdx", "");
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0555));
  ASSERT_EQ(0, chmod(dir.file("dictdx").c_str(), 0200));
  if (root) {
    ASSERT_EQ(0, chown(dir.file("dictdx").c_str(), kNobody, kNobody));
  }
  Limits limits;
  limits.as_nobody = true;
  const ChildRun r = run(kSpellcheck, {"text"}, dir.path(), limits);
  chmod(dir.path().c_str(), 0700);
  chmod(dir.file("dictdx").c_str(), 0600);
  if (r.status == 126 || r.status == 127) {
    GTEST_SKIP() << "the user nobody cannot run the built program here";
  }
  EXPECT_EQ("cat gnu yak\n        ***\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("and 0\ngnu 13\n", dir.read("dictdx"));
}

// --- Concurrent first runs --------------------------------------------------

// A dozen first runs at once in one fresh directory, several rounds: every
// output is that of a lone run, and the index left is complete.
TEST(ConcurrentRunsTest, FirstRunsAtOnceAgree) {
  std::string dict;
  for (int i = 0; i < 45000; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "w%06d\n", i);
    dict += word;
  }
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "w%06d ", i * 37 % 70000);
    text += word;
    if (i % 10 == 9) text += '\n';
  }
  std::string expected_out;
  std::string expected_index;
  {
    TempDir alone;
    alone.write("dict", dict);
    alone.write("text", text);
    const ChildRun r = run(kSpellcheck, {"text"}, alone.path());
    expected_out = r.out;
    expected_index = alone.read("dictdx");
    ASSERT_EQ(9000u,
              std::count(expected_index.begin(), expected_index.end(), '\n'));
  }
  for (int round = 0; round < 4; ++round) {
    TempDir dir;
    dir.write("dict", dict);
    dir.write("text", text);
    TempDir scratch;
    std::vector<pid_t> pids;
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(i);
      pids.push_back(start(kSpellcheck, {"text"}, dir.path(), Limits(),
                           Output::kCaptured, scratch.file("out" + n),
                           scratch.file("err" + n)));
    }
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(1, wait_for(pids[static_cast<std::size_t>(i)]));
      EXPECT_TRUE(expected_out == read_file(scratch.file("out" + n)))
          << "round " << round << " run " << i;
      EXPECT_EQ("", read_file(scratch.file("err" + n)));
    }
    EXPECT_TRUE(expected_index == dir.read("dictdx")) << "round " << round;
    EXPECT_TRUE(leftovers(dir.path()).empty()) << "round " << round;
  }
}

// --- Output that cannot be written ------------------------------------------

TEST(WriteErrorTest, ToldOnStandardErrorWithStatusOne) {
  TempDir dir;
  dir.write("dict", "and\ncat\n");
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "cat and dog\n";
  dir.write("text", text);
  dir.write("small", "cat\n");
  struct Case {
    std::string program;
    Output output;
    std::string file;
    std::string err;
  };
  const Case cases[] = {
      {kSpellcheck, Output::kDevFull, "text",
       "spellcheck: write error: No space left on device\n"},
      {kSpellcheck, Output::kDevFull, "small",
       "spellcheck: write error: No space left on device\n"},
      {kSmall, Output::kDevFull, "text",
       "spellcheck-small: write error: No space left on device\n"},
      {kSpellcheck, Output::kClosed, "text",
       "spellcheck: write error: Bad file descriptor\n"},
      {kSmall, Output::kClosed, "small",
       "spellcheck-small: write error: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    const ChildRun r = run(c.program, {c.file}, dir.path(), Limits(), c.output);
    EXPECT_EQ(c.err, r.err) << c.program << " " << c.file;
    EXPECT_EQ(1, r.status);
    // The run stops at the write error: a later file is not looked at, so
    // a name that cannot be opened adds no message.
    const ChildRun stopped =
        run(c.program, {c.file, "missing"}, dir.path(), Limits(), c.output);
    EXPECT_EQ(c.err, stopped.err) << c.program << " " << c.file << " missing";
    EXPECT_EQ(1, stopped.status);
  }
  // The message that the index could not be built (no output at all).
  const ChildRun none =
      run(kSpellcheck, {}, dir.path(), Limits(), Output::kDevFull);
  EXPECT_EQ("", none.err);
  EXPECT_EQ(1, none.status);
}

// Output past a file size limit is a failed write like any other: told,
// not a kill by SIGXFSZ that would lose the message.
TEST(WriteErrorTest, OutputPastTheFileSizeLimitIsTold) {
  TempDir dir;
  dir.write("dict", "and\ncat\n");
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "cat and dog\n";
  dir.write("text", text);
  const std::string full = run(kSpellcheck, {"text"}, dir.path()).out;
  Limits limits;
  limits.file_size = 1000;
  for (const std::string& program : {kSpellcheck, kSmall}) {
    const ChildRun r = run(program, {"text", "missing"}, dir.path(), limits);
    const std::string name =
        program == kSpellcheck ? "spellcheck" : "spellcheck-small";
    EXPECT_EQ(name + ": write error: File too large\n", r.err);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(full.substr(0, 1000), r.out);
  }
}

// A reader that stops early ends the checker by SIGPIPE's default action,
// quietly.
TEST(WriteErrorTest, ClosedPipeEndsQuietly) {
  TempDir dir;
  dir.write("dict", "and\ncat\n");
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "cat and dog\n";
  dir.write("text", text);
  const ChildRun r =
      run("/bin/sh",
          {"-c", "'" + kSpellcheck + "' text 2>err | head -c 10; cat err"},
          dir.path());
  EXPECT_EQ("cat and do", r.out);
  EXPECT_EQ("", r.err);
}

}  // namespace
