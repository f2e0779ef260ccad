// hyphenate: standard input to standard output, one token a line, lowered,
// with '-' at each hyphenation point. --help or --version as the one
// argument shows the usage or the version; other arguments are ignored.
#include <signal.h>
#include <unistd.h>

#include "hyphenator/hyphenate_driver.h"

int main(int argc, char** argv) {
  // Output beyond a file-size limit then fails as a write with EFBIG, which
  // is told like any other write error, rather than killing the process
  // with the output lost. SIGPIPE keeps its default action, so that a
  // reader that closes the pipe ends the program quietly.
  signal(SIGXFSZ, SIG_IGN);
  return run_hyphenate(argc, argv, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
