/* Runs one command and reports its wall time, peak resident set size and
 * CPU time, for the benchmark.
 *
 * Usage: runstat INPUT DIR COMMAND [ARG...]
 *
 * The command runs in DIR with INPUT as standard input and /dev/null as
 * standard output. Prints "SECONDS MAX_RSS_KIB CPU_SECONDS EXIT_STATUS".
 * The timing starts just before the fork and ends when the command has
 * been reaped. The peak RSS is the child's own (wait4's ru_maxrss): this
 * program is small, so the child, forked from it, does not inherit the
 * high-water mark of a large parent such as the Python script.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s INPUT DIR COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  int out = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0) {
    perror("open");
    return 2;
  }
  double start = now();
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    return 2;
  }
  if (pid == 0) {
    if (chdir(argv[2]) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    close(in);
    close(out);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) {
    perror("wait4");
    return 2;
  }
  double wall = now() - start;
  double cpu = (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
               (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  printf("%.6f %ld %.6f %d\n", wall, usage.ru_maxrss, cpu,
         WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
