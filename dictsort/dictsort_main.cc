// dictsort: sorts word lists into the checker's dictionary order.
#include <cstdio>

#include "dictsort_driver.h"

int main(int argc, char** argv) {
  return run_dictsort(argc, argv, stdout, stderr);
}
