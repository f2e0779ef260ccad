/*
 * Hands the command line and the output streams to run_spellcheck_lsp.
 */
#include <cstdio>

#include "spellcheck_lsp/lsp_driver.h"

int main(int argc, char** argv) {
  return run_spellcheck_lsp(argc, argv, stdout, stderr);
}
