// Runs a built program as a child process, the way a user would from a
// shell, and captures everything it leaves behind: standard output and
// standard error byte for byte and the exit status. The child can be run
// where the system runs short (limits on its address space, the size of
// the files it writes and its stack), as the user nobody, and with some of
// its standard descriptors closed; every run is checked for a report of
// the sanitizers.
#ifndef TESTS_SUPPORT_RUN_PROGRAM_H_
#define TESTS_SUPPORT_RUN_PROGRAM_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace testing_support {

struct RunResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
  int status = -1;  // exit status, or 128 + signal number when killed
  // What failed before the program itself ran (a limit that could not be
  // set, the user nobody who may not run it: "exec: Permission denied");
  // empty when the program ran. The status is then 126, or 127 when the
  // program could not be started.
  std::string setup_error;
};

// The user and group id of the user nobody, for files a test hands over to
// a run with RunOptions::as_user_nobody.
constexpr uid_t kNobody = 65534;

struct RunOptions {
  std::string cwd{};         // working directory of the child; empty: inherited
  std::string input{};       // bytes fed to standard input
  bool close_stdin = false;  // start the child with standard input closed
  bool close_stdout = false;  // start the child with standard output closed
  std::string stdout_path{};  // when set, standard output goes to this file
  // Limits of the child, in bytes (RLIMIT_AS, RLIMIT_FSIZE, RLIMIT_STACK);
  // unset, the child keeps the one it inherits. An address space limit
  // cannot be used under AddressSanitizer, which reserves terabytes of
  // shadow memory: see under_address_sanitizer().
  std::optional<std::uint64_t> address_space_limit{};
  std::optional<std::uint64_t> file_size_limit{};
  std::optional<std::uint64_t> stack_limit{};
  // When the test runs as root, whom file permissions do not bind, the
  // child runs as the user nobody (no supplementary groups, HOME
  // /nonexistent unless `environment` sets it); otherwise as the calling
  // user.
  bool as_user_nobody = false;
  // Changes to the environment that the child inherits: "NAME=VALUE" sets
  // NAME, "NAME" alone removes it.
  std::vector<std::string> environment{};
  // A report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer
  // on the child's standard error fails the calling test. The reports end a
  // program with status 1, the checker's normal status, so a test that
  // compares the status alone would not see them.
  bool check_sanitizer_report = true;
  // A child still running this long after it is waited for is taken to
  // hang: it is killed (SIGKILL) and the calling test fails, so that a run
  // that never ends cannot stop the whole test run.
  std::chrono::seconds hang_time{600};
};

// Runs `program` with `args` (not including argv[0]) and waits for it.
// The child starts with the default actions of SIGPIPE and SIGXFSZ, as
// from a shell, whatever the test runner's are: a program that does not
// itself turn a write past the file size limit into a failed write is
// ended by SIGXFSZ.
RunResult run_program(const std::string& program,
                      const std::vector<std::string>& args,
                      const RunOptions& options = {});

// A run started and not yet waited for, so that several can run at once.
class StartedRun {
 public:
  StartedRun(const std::string& program, const std::vector<std::string>& args,
             const RunOptions& options = {});
  ~StartedRun();  // waits for the child if wait() was not called
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;

  // Waits for the child and collects what it left.
  RunResult wait();

 private:
  std::string program_;
  RunOptions options_;
  TempDir scratch_;  // the child's standard input, output and error
  pid_t pid_ = -1;
  int setup_pipe_ = -1;  // read end: the child's setup error, if any
};

// True when the tests are built with AddressSanitizer: a test that limits
// the address space skips itself then.
bool under_address_sanitizer();

// The first report of a sanitizer in `err` (from its "ERROR:" or "runtime
// error:" line to the end), or "" when there is none.
std::string sanitizer_report(const std::string& err);

}  // namespace testing_support

#endif  // TESTS_SUPPORT_RUN_PROGRAM_H_
