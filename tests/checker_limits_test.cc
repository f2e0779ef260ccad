// The built checker programs where the system runs short: an address
// space too small for what the files hold, a disk that takes only part of
// the index, several first runs at once in one directory, and output that
// cannot be written. Each run is a child process with its limits
// (run_program's options); standard output, standard error, the exit
// status and the files left behind are compared byte for byte.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::kNobody;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::StartedRun;
using testing_support::TempDir;
using testing_support::under_address_sanitizer;

const std::string kSpellcheck = SPELLCHECK_PATH;
const std::string kSmall = SPELLCHECK_SMALL_PATH;

constexpr char kBuildRefused[] =
    "dictionary index too large or run out of memeory !!\n";
constexpr char kLoadRefused[] =
    "dictinary index too long or run out of memory !!\n";

// Runs `program` in `dir` with `args` and `options`.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& dir, RunOptions options = {}) {
  options.cwd = dir;
  return run_program(program, args, options);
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

constexpr std::uint64_t kMiB = 1024 * 1024;

// --- Address space --------------------------------------------------------

// An index of 2,000 words of 100,000 bytes each cannot be held in 100,000
// KiB: loading stops at the first word that finds no memory, with the load
// message once, and the run goes on with the entries loaded.
TEST(AddressSpaceTest, IndexOfLongWordsStopsLoading) {
  if (under_address_sanitizer())
    GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  TempDir dir;
  // Every line names the first word of `dict`, so the index is sound.
  dir.write("dict", std::string(100000, 'a') + "\nzebra\n");
  dir.write("text", "zebra qq\n");
  {
    std::FILE* f = std::fopen(dir.file("dictdx").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    const std::string line = std::string(100000, 'a') + " 0\n";
    for (int i = 0; i < 2000; ++i) std::fwrite(line.data(), 1, line.size(), f);
    ASSERT_EQ(0, std::fclose(f));
  }
  RunOptions limits;
  limits.address_space_limit = 100000 * 1024;
  const RunResult r = run(kSpellcheck, {"text"}, dir.path(), limits);
  EXPECT_EQ(std::string(kLoadRefused) + "zebra qq\n      **\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1, r.status);
}

// Sampled words larger than the address space while building: each is
// refused with the build message but written to the index in full; `dict`
// itself, too large to be mapped, is read through its window. The next
// run, loading that index, stops at the first such word.
TEST(AddressSpaceTest, WordsLargerThanMemoryWhileBuilding) {
  if (under_address_sanitizer())
    GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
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
  RunOptions limits;
  limits.address_space_limit = 32 * kMiB;
  RunResult r = run(kSpellcheck, {"text"}, dir.path(), limits);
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
  if (under_address_sanitizer())
    GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  TempDir dir;
  write_big(dir.file("dict"), "apple\n", '\n', 200 * 1000 * 1000, "");
  dir.write("text", "apple qq\n");
  RunOptions limits;
  limits.address_space_limit = 150 * 1000 * 1000;
  for (int round = 0; round < 2; ++round) {  // built, then loaded
    const RunResult r = run(kSpellcheck, {"text"}, dir.path(), limits);
    EXPECT_EQ("apple qq\n      **\n", r.out) << round;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("apple 0\n", read_file(dir.file("dictdx")));
  }
}

// The smallest address space in which a program of this build starts at
// all: `spellcheck` in a directory without `dict` says so and ends.
std::uint64_t smallest_start(const std::string& program) {
  TempDir empty;
  std::uint64_t lo = 0;
  std::uint64_t hi = 256 * kMiB;
  while (hi - lo > 64 * 1024) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    RunOptions limits;
    limits.address_space_limit = mid;
    const RunResult r = run(program, {}, empty.path(), limits);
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
  if (under_address_sanitizer())
    GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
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
    const RunResult expected = run(program, {"text"}, dir.path());
    ASSERT_EQ(1, expected.status);
    ASSERT_EQ("", expected.err);
    const std::string index = read_file(dir.file("dictdx"));
    const std::uint64_t floor = smallest_start(program);
    for (std::uint64_t limit = floor + 24 * kMiB; limit >= floor + kMiB;
         limit -= kMiB / 2) {
      for (int build = 0; build < 2; ++build) {
        if (build == 1) unlink(dir.file("dictdx").c_str());
        RunOptions limits;
        limits.address_space_limit = limit;
        const RunResult r = run(program, {"text"}, dir.path(), limits);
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
  const RunResult full = run(kSpellcheck, {"text"}, dir.path());
  const std::string index = read_file(dir.file("dictdx"));
  ASSERT_GT(index.size(), 4096u);
  // (Standard output, a file here too, needs less than the smallest.)
  for (const std::uint64_t limit :
       {std::uint64_t{128}, std::uint64_t{4096},
        static_cast<std::uint64_t>(index.size() / 2),
        static_cast<std::uint64_t>(index.size() - 1)}) {
    unlink(dir.file("dictdx").c_str());
    RunOptions limits;
    limits.file_size_limit = limit;
    const RunResult r = run(kSpellcheck, {"text"}, dir.path(), limits);
    EXPECT_EQ(full.out, r.out) << limit;
    EXPECT_EQ("spellcheck: dictdx not written: File too large\n", r.err)
        << limit;
    EXPECT_EQ(1, r.status);
    struct stat st;
    EXPECT_NE(0, stat(dir.file("dictdx").c_str(), &st)) << limit;
    EXPECT_TRUE(leftovers(dir.path()).empty()) << limit;
  }
  // Room for exactly the index.
  RunOptions limits;
  limits.file_size_limit = index.size();
  const RunResult r = run(kSpellcheck, {"text"}, dir.path(), limits);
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
  RunOptions limits;
  limits.file_size_limit = 64;  // less than the index, more than the output
  limits.as_user_nobody = true;
  const RunResult r = run(kSpellcheck, {"text"}, dir.path(), limits);
  chmod(dir.path().c_str(), 0700);
  chmod(dir.file("dictdx").c_str(), 0600);
  if (!r.setup_error.empty()) {
    GTEST_SKIP() << "the user nobody cannot run the built program here: "
                 << r.setup_error;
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
    const RunResult r = run(kSpellcheck, {"text"}, dir.path());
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
  RunOptions limits;
  limits.as_user_nobody = true;
  const RunResult r = run(kSpellcheck, {"text"}, dir.path(), limits);
  chmod(dir.path().c_str(), 0700);
  chmod(dir.file("dictdx").c_str(), 0600);
  if (!r.setup_error.empty()) {
    GTEST_SKIP() << "the user nobody cannot run the built program here: "
                 << r.setup_error;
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
    const RunResult r = run(kSpellcheck, {"text"}, alone.path());
    expected_out = r.out;
    expected_index = alone.read("dictdx");
    ASSERT_EQ(9000u,
              std::count(expected_index.begin(), expected_index.end(), '\n'));
  }
  for (int round = 0; round < 4; ++round) {
    TempDir dir;
    dir.write("dict", dict);
    dir.write("text", text);
    RunOptions options;
    options.cwd = dir.path();
    std::vector<std::unique_ptr<StartedRun>> runs;
    for (int i = 0; i < 12; ++i) {
      runs.push_back(std::make_unique<StartedRun>(
          kSpellcheck, std::vector<std::string>{"text"}, options));
    }
    for (int i = 0; i < 12; ++i) {
      const RunResult r = runs[static_cast<std::size_t>(i)]->wait();
      EXPECT_EQ(1, r.status);
      EXPECT_TRUE(expected_out == r.out) << "round " << round << " run " << i;
      EXPECT_EQ("", r.err);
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
  // Standard output to a full device, or closed.
  RunOptions full;
  full.stdout_path = "/dev/full";
  RunOptions closed;
  closed.close_stdout = true;
  struct Case {
    std::string program;
    const RunOptions& output;
    std::string file;
    std::string err;
  };
  const Case cases[] = {
      {kSpellcheck, full, "text",
       "spellcheck: write error: No space left on device\n"},
      {kSpellcheck, full, "small",
       "spellcheck: write error: No space left on device\n"},
      {kSmall, full, "text",
       "spellcheck-small: write error: No space left on device\n"},
      {kSpellcheck, closed, "text",
       "spellcheck: write error: Bad file descriptor\n"},
      {kSmall, closed, "small",
       "spellcheck-small: write error: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.program, {c.file}, dir.path(), c.output);
    EXPECT_EQ(c.err, r.err) << c.program << " " << c.file;
    EXPECT_EQ(1, r.status);
    // The run stops at the write error: a later file is not looked at, so
    // a name that cannot be opened adds no message.
    const RunResult stopped =
        run(c.program, {c.file, "missing"}, dir.path(), c.output);
    EXPECT_EQ(c.err, stopped.err) << c.program << " " << c.file << " missing";
    EXPECT_EQ(1, stopped.status);
  }
  // The message that the index could not be built (no output at all).
  const RunResult none = run(kSpellcheck, {}, dir.path(), full);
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
  RunOptions limits;
  limits.file_size_limit = 1000;
  for (const std::string& program : {kSpellcheck, kSmall}) {
    const RunResult r = run(program, {"text", "missing"}, dir.path(), limits);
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
  const RunResult r =
      run("/bin/sh",
          {"-c", "'" + kSpellcheck + "' text 2>err | head -c 10; cat err"},
          dir.path());
  EXPECT_EQ("cat and do", r.out);
  EXPECT_EQ("", r.err);
}

}  // namespace
