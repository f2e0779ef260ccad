// spellcheck-list: the checker's answers as diagnostics for scripts,
// editors and CI. It reads the files named (standard input when none is
// named, or for the name "-") and writes a line FILE:LINE:COLUMN: WORD for
// every occurrence of a word that the dictionary lacks, or only the words
// (--words), or each distinct word once (--unique). Its exit status tells
// whether it found any. This is the program's run: its options, its help
// and version texts, the dictionary and the accepted words it uses, and
// the list (list_files.h) or the pipe protocol (pipe_protocol.h).
#ifndef SPELLCHECK_LIST_LIST_DRIVER_H_
#define SPELLCHECK_LIST_LIST_DRIVER_H_

#include <cstdio>

// Runs the whole program over argv[1..argc-1]: the list (or the help text)
// on `out_fd`, every message on `err`. Returns the exit status.
int run_spellcheck_list(int argc, char** argv, int out_fd, std::FILE* err);

#endif  // SPELLCHECK_LIST_LIST_DRIVER_H_
