// The command line of spellcheck-lsp: --help, --version, and --stdio,
// which clients pass to say that the protocol goes over standard input and
// output (the only way this server speaks it).
#ifndef SPELLCHECK_LSP_LSP_DRIVER_H_
#define SPELLCHECK_LSP_LSP_DRIVER_H_

#include <cstdio>

// Runs spellcheck-lsp with its arguments; returns the exit status (2 for a
// usage error).
int run_spellcheck_lsp(int argc, char** argv, std::FILE* out, std::FILE* err);

#endif  // SPELLCHECK_LSP_LSP_DRIVER_H_
