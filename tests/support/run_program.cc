/*
 * Runs a program in a forked child whose standard streams are files in a scratch directory, then
 * reaps it and reads those files back. The constructor builds the paths, arguments and environment
 * before the fork, so that the child has nothing to allocate. A close-on-exec pipe joins the two
 * sides: a failed setup step writes a record into it, while a successful exec closes it and leaves
 * the parent an end of file. wait() reads pipe and files only once the child has ended, then sets
 * pid_ to -1 so that nothing waits twice.
 */
#include "tests/support/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

// The steps of a child's setup, named in RunResult::setup_error.
enum class SetupStep : int {
  kChdir,
  kStdin,
  kStdout,
  kStderr,
  kLimit,
  kUser,
  kExec
};

const char* step_name(SetupStep step) {
  switch (step) {
    case SetupStep::kChdir:
      return "chdir";
    case SetupStep::kStdin:
      return "standard input";
    case SetupStep::kStdout:
      return "standard output";
    case SetupStep::kStderr:
      return "standard error";
    case SetupStep::kLimit:
      return "setrlimit";
    case SetupStep::kUser:
      return "user nobody";
    case SetupStep::kExec:
      return "exec";
  }
  return "setup";
}

// Crosses the pipe as raw bytes. It is far smaller than PIPE_BUF, so the write is atomic and
// wait() reads either the whole record or none of it.
struct SetupFailure {
  SetupStep step;
  int error;
};

// Ends a child whose setup failed at `step`, and tells the parent why
// through `pipe_fd`. Only async-signal-safe calls: the child of a fork.
[[noreturn]] void fail_setup(int pipe_fd, SetupStep step) {
  // errno is saved here first, because the write below may change it.
  const SetupFailure failure = {step, errno};
  ssize_t written = write(pipe_fd, &failure, sizeof failure);
  (void)written;
  // _exit, not exit: the child holds copies of the test runner's stdio buffers and exit handlers,
  // which must not run a second time.
  _exit(step == SetupStep::kExec ? 127 : 126);
}

// Sets the soft and the hard limit alike, so an unprivileged child cannot raise it again. An unset
// value counts as success, while 0 is a real limit.
bool set_limit(int resource, const std::optional<std::uint64_t>& bytes) {
  if (!bytes) return true;
  const struct rlimit limit = {static_cast<rlim_t>(*bytes),
                               static_cast<rlim_t>(*bytes)};
  return setrlimit(resource, &limit) == 0;
}

}  // namespace

bool under_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

std::string sanitizer_report(const std::string& err) {
  std::size_t first = std::string::npos;
  for (const char* marker :
       {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error: "}) {
    // npos is the largest size_t, so a marker that is not found never wins the minimum.
    first = std::min(first, err.find(marker));
  }
  if (first == std::string::npos) return "";
  // Goes back to the start of the marker's line to keep its prefix. In "first line\n==4711==ERROR:
  // AddressSanitizer" the marker is at 19 and the line feed at 10, so the report starts at 11 with
  // "==4711==".
  const std::size_t line = err.rfind('\n', first);
  return err.substr(line == std::string::npos ? 0 : line + 1);
}

StartedRun::StartedRun(const std::string& program,
                       const std::vector<std::string>& args,
                       const RunOptions& options)
    : program_(program), options_(options) {
  const std::string in_path = scratch_.file("stdin");
  const std::string out_path = options.stdout_path.empty()
                                   ? scratch_.file("stdout")
                                   : options.stdout_path;
  const std::string err_path = scratch_.file("stderr");
  // Input and output are files rather than pipes, so a child can write any amount before wait() is
  // called without blocking on a full pipe.
  scratch_.write("stdin", options.input);

  std::vector<std::string> argv_storage;
  argv_storage.push_back(program);
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_storage, which must not change from here until the exec.
  for (auto& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child's environment, made before the fork: the inherited one with
  // the changes asked for.
  std::vector<std::string> env_storage;
  for (char** e = environ; *e != nullptr; ++e) env_storage.emplace_back(*e);
  // The user nobody gets the home that a login as nobody has, not the
  // caller's, which nobody may not be able to read.
  std::vector<std::string> changes;
  // Goes in ahead of the caller's changes, so that a HOME among those replaces it.
  if (options.as_user_nobody && geteuid() == 0)
    changes.emplace_back("HOME=/nonexistent");
  changes.insert(changes.end(), options.environment.begin(),
                 options.environment.end());
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(env_storage, [&](const std::string& e) {
      // The "=" is part of the comparison, so a change to PATH leaves a variable such as PATHX
      // alone. Without "=" in the change, find gives npos and the name is the whole string.
      return e.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (change.find('=') != std::string::npos) env_storage.push_back(change);
  }
  std::vector<char*> envp;
  for (auto& e : env_storage) envp.push_back(e.data());
  envp.push_back(nullptr);

  int setup[2];
  if (pipe2(setup, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) {
    // The destructor does not run for a constructor that throws, so both ends are closed by hand.
    close(setup[0]);
    close(setup[1]);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    close(setup[0]);
    const int report = setup[1];
    // Comes before the opens and the exec, so a relative stdout_path or program is looked up from
    // the new directory.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) {
      fail_setup(report, SetupStep::kChdir);
    }
    if (options.close_stdin) {
      close(0);
    } else {
      int in = open(in_path.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) fail_setup(report, SetupStep::kStdin);
      close(in);
    }
    if (options.close_stdout) {
      close(1);
    } else {
      int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, 1) < 0) fail_setup(report, SetupStep::kStdout);
      close(out);
    }
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, 2) < 0) fail_setup(report, SetupStep::kStderr);
    // open takes the lowest free number. With only standard output closed it returns 1, dup2
    // copies that to 2, and this close leaves 1 closed again for the program.
    close(err);
    // An ignored signal stays ignored across exec, so the defaults have to be set explicitly.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (!set_limit(RLIMIT_AS, options.address_space_limit) ||
        !set_limit(RLIMIT_FSIZE, options.file_size_limit) ||
        !set_limit(RLIMIT_STACK, options.stack_limit)) {
      fail_setup(report, SetupStep::kLimit);
    }
    // Follows the opens because mkdtemp's directory admits only its owner, and the limits because
    // raising a hard limit takes privilege. setuid comes last: without root the two calls before
    // it would be refused.
    if (options.as_user_nobody && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
         setuid(kNobody) != 0)) {
      fail_setup(report, SetupStep::kUser);
    }
    execve(program.c_str(), argv.data(), envp.data());
    fail_setup(report, SetupStep::kExec);
  }
  // If the parent kept this write end, the read in wait() would block forever after a successful
  // exec.
  close(setup[1]);
  setup_pipe_ = setup[0];
}

StartedRun::~StartedRun() {
  if (pid_ > 0) wait();
}

RunResult StartedRun::wait() {
  RunResult result;
  if (pid_ <= 0) return result;
  int wstatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + options_.hang_time;
  bool killed = false;
  bool reaped = true;
  useconds_t pause = 50;
  for (;;) {
    // Polls until the deadline. After the kill it blocks instead, so the hang is reported only
    // once.
    const pid_t done = waitpid(pid_, &wstatus, killed ? 0 : WNOHANG);
    if (done == pid_) break;
    if (done < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << program_ << ": waitpid: " << std::strerror(errno);
      reaped = false;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << program_ << " still ran after "
                    << options_.hang_time.count() << " s and was killed";
      // The child has not been reaped, so its pid cannot have passed to another process, even if
      // it ended just now.
      kill(pid_, SIGKILL);
      killed = true;
      continue;
    }
    // The pause doubles from 50 us to 10 ms: a short run is seen ended
    // soon, a long one costs little waking.
    usleep(pause);
    pause = std::min<useconds_t>(pause * 2, 10000);
  }
  pid_ = -1;
  if (!reaped) {
    // The status is unknown: it stays -1.
  } else if (WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.status = 128 + WTERMSIG(wstatus);
  }
  SetupFailure failure;
  if (read(setup_pipe_, &failure, sizeof failure) ==
      static_cast<ssize_t>(sizeof failure)) {
    result.setup_error = std::string(step_name(failure.step)) + ": " +
                         std::strerror(failure.error);
  }
  close(setup_pipe_);
  setup_pipe_ = -1;
  // A file the caller named is left for the caller to read. With standard output closed the
  // scratch file was never made, and read_file gives "".
  if (options_.stdout_path.empty())
    result.out = read_file(scratch_.file("stdout"));
  result.err = read_file(scratch_.file("stderr"));
  if (options_.check_sanitizer_report) {
    const std::string report = sanitizer_report(result.err);
    if (!report.empty()) {
      ADD_FAILURE() << program_ << " reported:\n" << report;
    }
  }
  return result;
}

RunResult run_program(const std::string& program,
                      const std::vector<std::string>& args,
                      const RunOptions& options) {
  // The temporary lives to the end of this statement, so the files are read before its scratch
  // directory is removed.
  return StartedRun(program, args, options).wait();
}

}  // namespace testing_support
