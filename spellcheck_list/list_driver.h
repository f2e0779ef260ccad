// spellcheck-list: the checker's answers as diagnostics for scripts,
// editors and CI. It reads the files named (standard input when none is
// named, or for the name "-") and writes a line FILE:LINE:COLUMN: WORD for
// every occurrence of a word that the dictionary lacks, or only the words
// (--words), or each distinct word once (--unique). Its exit status tells
// whether it found any.
#ifndef SPELLCHECK_LIST_LIST_DRIVER_H_
#define SPELLCHECK_LIST_LIST_DRIVER_H_

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "accepted_words.h"
#include "byte_reader.h"
#include "list_options.h"
#include "word_lookup.h"

// Exit statuses, as grep's.
inline constexpr int kListNoneFound = 0;  // no unknown word
inline constexpr int kListSomeFound = 1;  // some unknown words
inline constexpr int kListTrouble = 2;    // a file, the dictionary, a write

// The name under which standard input is listed.
inline constexpr char kStandardInputName[] = "(standard input)";

// Lists the unknown words of the files of `options` on `out_fd` and tells
// of files that cannot be read on `err`; a word that `lookup` lacks is
// known all the same when `accepted` holds it. Returns the exit status.
int list_unknown_words(const ListOptions& options, WordLookup& lookup,
                       int out_fd, std::FILE* err,
                       const AcceptedWords* accepted = nullptr);

// Lists the one text that `read` delivers (given `context` on every
// call) under `name`, as list_unknown_words lists a file: for tests and
// fuzzers that hand a text over in pieces. Returns the exit status.
int list_text(const ListOptions& options, WordLookup& lookup,
              ByteReader::ReadFunction read, void* context,
              std::string_view name, int out_fd, std::FILE* err,
              const AcceptedWords* accepted = nullptr);

// Runs the whole program over argv[1..argc-1]: the list (or the help text)
// on `out_fd`, every message on `err`. Returns the exit status.
int run_spellcheck_list(int argc, char** argv, int out_fd, std::FILE* err);

#endif  // SPELLCHECK_LIST_LIST_DRIVER_H_
