// dictsort: sorts word lists into the checker's dictionary order.
#include <signal.h>

#include <cstdio>

#include "dictsort/dictsort_driver.h"

int main(int argc, char** argv) {
  // Output beyond a file-size limit then fails as a write with EFBIG, which
  // is told like any other write error, rather than killing the process.
  // SIGPIPE keeps its default action, so that a reader that closes the pipe
  // ends the program quietly.
  signal(SIGXFSZ, SIG_IGN);
  return run_dictsort(argc, argv, stdout, stderr);
}
