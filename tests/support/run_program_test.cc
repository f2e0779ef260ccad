// The run helper itself: the limits, the user and the closed descriptors
// that the program tests ask for reach the child, a setup that fails is
// told apart from the program's own status, a sanitizer's report on
// standard error is found and a child that hangs is killed. The children are
// bash, whose `ulimit`, `id` and redirections show what they were given.
#include "tests/support/run_program.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::sanitizer_report;
using testing_support::StartedRun;
using testing_support::TempDir;

const std::string kBash = "/bin/bash";

RunResult bash(const std::string& script, RunOptions options = {}) {
  return run_program(kBash, {"-c", script}, options);
}

constexpr std::uint64_t kKiB = 1024;

TEST(RunProgramTest, LimitsReachTheChild) {
  struct Case {
    std::string name;
    RunOptions options;
    std::string script;  // prints the limit in bash's unit
    std::string out;
    int status = 0;
  };
  const Case cases[] = {
      {"address space, KiB",
       {.address_space_limit = 48 * 1024 * kKiB},
       "ulimit -v",
       "49152\n"},
      {"file size, 1024-byte blocks",
       {.file_size_limit = 1 * kKiB},
       "ulimit -f",
       "1\n"},
      {"stack, KiB", {.stack_limit = 64 * kKiB}, "ulimit -s", "64\n"},
      // A limit of 0 is a limit: the first byte written ends the child.
      {"file size of 0",
       {.file_size_limit = 0},
       "ulimit -f",
       "",
       128 + SIGXFSZ},
      {"all three at once",
       {.address_space_limit = 256 * 1024 * kKiB,
        .file_size_limit = 8 * kKiB,
        .stack_limit = 128 * kKiB},
       "ulimit -v; ulimit -f; ulimit -s",
       "262144\n8\n128\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = bash(c.script, c.options);
    EXPECT_EQ(c.out, r.out) << c.name;
    EXPECT_EQ("", r.err) << c.name;
    EXPECT_EQ(c.status, r.status) << c.name;
    EXPECT_EQ("", r.setup_error) << c.name;
  }
}

// A write past the file size limit fails with EFBIG instead of ending the
// child by SIGXFSZ, whose default action it has whatever the test's is:
// the program under test must handle the failed write itself.
TEST(RunProgramTest, WritePastTheFileSizeLimit) {
  TempDir dir;
  RunOptions options;
  options.file_size_limit = 1000;
  options.stdout_path = dir.file("out");
  RunResult r = bash("head -c 5000 /dev/zero", options);
  EXPECT_EQ(128 + SIGXFSZ, r.status);
  EXPECT_EQ(std::string(1000, '\0'), dir.read("out"));
  // Standard output went to the file, none is captured.
  EXPECT_EQ("", r.out);
}

TEST(RunProgramTest, ClosedPipeEndsTheChildBySigpipe) {
  const RunResult r = bash("yes | head -c 2; echo \" ${PIPESTATUS[0]}\"");
  EXPECT_EQ("y\n 141\n", r.out);
}

TEST(RunProgramTest, AsUserNobody) {
  RunOptions options;
  options.as_user_nobody = true;
  TempDir dir;
  options.cwd = dir.path();
  const RunResult r = bash("id -u; id -g; id -G", options);
  const std::string self_uid = std::to_string(geteuid());
  if (geteuid() == 0) {
    EXPECT_EQ("65534\n65534\n65534\n", r.out) << r.setup_error;
  } else {
    EXPECT_EQ(0u, r.out.find(self_uid + "\n")) << r.out;
  }
  EXPECT_EQ(0, r.status) << r.err;
  // Without the option the child is the calling user.
  EXPECT_EQ(self_uid + "\n", bash("id -u").out);
}

TEST(RunProgramTest, ClosedDescriptors) {
  // Whether descriptor 0 and 1 are open, told on standard error.
  const std::string script =
      "for fd in 0 1; do if { : 3<&$fd; } 2>/dev/null; then echo $fd open >&2; "
      "else echo $fd closed >&2; fi; done";
  struct Case {
    bool close_stdin;
    bool close_stdout;
    std::string err;
  };
  const Case cases[] = {
      {false, false, "0 open\n1 open\n"},
      {true, false, "0 closed\n1 open\n"},
      {false, true, "0 open\n1 closed\n"},
      {true, true, "0 closed\n1 closed\n"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.close_stdin = c.close_stdin;
    options.close_stdout = c.close_stdout;
    const RunResult r = bash(script, options);
    EXPECT_EQ(c.err, r.err) << c.close_stdin << c.close_stdout;
    EXPECT_EQ(0, r.status);
  }
}

TEST(RunProgramTest, InputAndWorkingDirectory) {
  TempDir dir;
  dir.write("here", "");
  RunOptions options;
  options.cwd = dir.path();
  options.input = std::string("two\0lines\n", 10) + "no end";
  const RunResult r = bash("ls; cat", options);
  EXPECT_EQ("here\n" + options.input, r.out);
}

TEST(RunProgramTest, SetupFailuresAreToldApart) {
  struct Case {
    std::string program;
    RunOptions options;
    int status;
    std::string setup_error;
  };
  const Case cases[] = {
      {"/no/such/program", {}, 127, "exec: No such file or directory"},
      {kBash, {.cwd = "/no/such/dir"}, 126, "chdir: No such file or directory"},
      {kBash,
       {.stdout_path = "/no/such/dir/out"},
       126,
       "standard output: No such file or directory"},
  };
  for (const Case& c : cases) {
    const RunResult r = run_program(c.program, {"-c", "exit 3"}, c.options);
    EXPECT_EQ(c.status, r.status) << c.setup_error;
    EXPECT_EQ(c.setup_error, r.setup_error);
  }
  // The program's own 126 is no setup failure.
  const RunResult r = bash("exit 126");
  EXPECT_EQ(126, r.status);
  EXPECT_EQ("", r.setup_error);
}

TEST(RunProgramTest, StartedRunsRunAtOnce) {
  // The first run waits for a file that only the second makes: started
  // one after the other without waiting, both finish.
  TempDir dir;
  RunOptions options;
  options.cwd = dir.path();
  StartedRun waiting(
      kBash,
      {"-c",
       "for i in $(seq 1000); do [ -e flag ] && echo seen && exit 0; "
       "sleep 0.01; done; echo timeout"},
      options);
  StartedRun maker(kBash, {"-c", "echo made >flag"}, options);
  EXPECT_EQ(0, maker.wait().status);
  const RunResult r = waiting.wait();
  EXPECT_EQ("seen\n", r.out);
  EXPECT_EQ(0, r.status);
}

TEST(RunProgramTest, SanitizerReportIsFound) {
  struct Case {
    std::string err;
    std::string report;
  };
  const std::string asan =
      "==4711==ERROR: AddressSanitizer: heap-buffer-overflow on address\n"
      "READ of size 1\n";
  const std::string ubsan =
      "checker/word.cc:12:5: runtime error: signed integer overflow\n";
  const std::string lsan =
      "==9==ERROR: LeakSanitizer: detected memory leaks\n\nDirect leak\n";
  const Case cases[] = {
      {"", ""},
      {"spellcheck: write error: No space left on device\n", ""},
      {"Can't open dict!\n", ""},
      {asan, asan},
      {"first line\n" + asan, asan},
      {ubsan, ubsan},
      {"dictsort: out of memory\n" + lsan, lsan},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.report, sanitizer_report(c.err)) << c.err;
  }
}

TEST(RunProgramTest, SanitizerReportFailsTheTest) {
  const std::string script =
      "echo '==1==ERROR: AddressSanitizer: stack-overflow' >&2; exit 1";
  EXPECT_NONFATAL_FAILURE(bash(script), "AddressSanitizer: stack-overflow");
  RunOptions options;
  options.check_sanitizer_report = false;
  const RunResult r = bash(script, options);
  EXPECT_EQ(1, r.status);
}

TEST(RunProgramTest, AChildThatHangsIsKilledAndFailsTheTest) {
  RunOptions options;
  options.hang_time = std::chrono::seconds(1);
  RunResult r;
  EXPECT_NONFATAL_FAILURE(r = bash("exec sleep 60", options),
                          "still ran after 1 s and was killed");
  EXPECT_EQ(128 + SIGKILL, r.status);
}

}  // namespace
