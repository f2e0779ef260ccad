// spellcheck-list: the unknown words of texts as FILE:LINE:COLUMN: WORD.
#include <cstdio>

#include "spellcheck_list/list_driver.h"

int main(int argc, char** argv) {
  return run_spellcheck_list(argc, argv, 1, stderr);
}
