// spellcheck-lsp's server: the Language Server Protocol (3.17) over a pair
// of descriptors. It keeps the open documents, checks each one that
// changed when the client has paused (a burst of changes is checked once,
// after its last), publishes one diagnostic for each unknown word, offers
// the suggestions and the additions to the personal list and the project's
// words as code actions, and carries the additions out as commands.
// Everything it says goes to `out` as protocol messages; what the user of
// the editor may want to know besides goes to `log`.
#ifndef SPELLCHECK_LSP_LANGUAGE_SERVER_H_
#define SPELLCHECK_LSP_LANGUAGE_SERVER_H_

#include <cstdio>

// Serves the client on `in` and `out` until it says `exit` or its input
// ends. Returns the exit status: 0 after `shutdown` and `exit`, 1 when the
// input ended or `exit` came without `shutdown`, or the output failed.
int run_language_server(int in, int out, std::FILE* log);

#endif  // SPELLCHECK_LSP_LANGUAGE_SERVER_H_
