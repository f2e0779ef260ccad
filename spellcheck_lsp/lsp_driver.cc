/*
 * Turns the command line into an exit status: help and version are printed and end the run, an
 * unknown argument gives 2, and otherwise the server runs and its status is returned.
 */
#include "spellcheck_lsp/lsp_driver.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "spellcheck_lsp/language_server.h"

#ifndef SPELLTOOLS_VERSION
// Must be a string literal, since kVersion joins it to its neighbours at compile time.
#define SPELLTOOLS_VERSION "unknown"
#endif

namespace {

constexpr char kHelp[] =
    "Usage: spellcheck-lsp [--stdio]\n"
    "A language server that checks the spelling of the documents an editor\n"
    "opens: the Language Server Protocol over standard input and output.\n"
    "Each unknown word is a diagnostic; its code actions replace it with a\n"
    "suggestion or add it to the personal list (~/.spellcheck-words) or to\n"
    "the project's words (.spellcheck-words at the root of the work tree).\n"
    "The dictionary is found as spellcheck-list finds it; the settings\n"
    "dictionary, accept, strict, severity and suggestions come from the\n"
    "client's initializationOptions and workspace/didChangeConfiguration.\n"
    "A document is read in the mode of spellcheck-list that its languageId,\n"
    "else its name, gives; the --accept, --mode and --dict of the\n"
    ".spellcheckrc of its work tree apply to it.\n"
    "Logs go to standard error.\n"
    "\n"
    "      --stdio    speak over standard input and output (the default)\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n";

constexpr char kVersion[] =
    "spellcheck-lsp (spelltools) " SPELLTOOLS_VERSION "\n";

// Flushes at once, so that an error held back by buffering, such as a full disk, still turns into
// status 1.
int write_text(std::FILE* out, std::FILE* err, const char* text) {
  if (std::fputs(text, out) < 0 || std::fflush(out) != 0) {
    std::fprintf(err, "spellcheck-lsp: write error: %s\n",
                 std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int run_spellcheck_lsp(int argc, char** argv, std::FILE* out, std::FILE* err) {
  // The first argument that is not --stdio decides: "--stdio --help" prints the help, while "--bad
  // --help" returns 2 without reaching it.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      return write_text(out, err, kHelp);
    }
    if (std::strcmp(arg, "--version") == 0) {
      return write_text(out, err, kVersion);
    }
    if (std::strcmp(arg, "--stdio") != 0) {
      std::fprintf(err,
                   "spellcheck-lsp: unrecognized argument '%s'\n"
                   "Try 'spellcheck-lsp --help' for more information.\n",
                   arg);
      return 2;
    }
  }
  // The server writes to the descriptor beneath `out`, past its buffer; nothing has been printed
  // to `out` on this path, so no stray text precedes the messages.
  return run_language_server(STDIN_FILENO, fileno(out), err);
}
