// Listing the unknown words of files and texts: each file named (standard
// input for "-" or when none is named) or, under -r, each text file below
// a directory is read in blocks and its words handed to the Lister; files
// that cannot be read are told and the run goes on.
#ifndef SPELLCHECK_LIST_LIST_FILES_H_
#define SPELLCHECK_LIST_LIST_FILES_H_

#include <cstdio>
#include <string_view>

#include "base/byte_reader.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/list_options.h"
#include "spellcheck_list/list_status.h"
#include "spellcheck_list/lister.h"
#include "spellcheck_list/word_lookup.h"

class WordSuggestions;

// The name under which standard input is listed.
inline constexpr char kStandardInputName[] = "(standard input)";

// Lists the unknown words of the files of `options` on `out_fd` and tells
// of files that cannot be read on `err`; a word that `lookup` lacks is
// known all the same when `accepted` holds it; with options.suggest, each
// word listed is followed by what `suggestions` gives for it; the words
// of `code_words` are known in names and in every mode but text. Each file
// is read in the mode that --mode or its name chooses (choose_mode).
// Returns the exit status.
int list_unknown_words(const ListOptions& options, WordLookup& lookup,
                       int out_fd, std::FILE* err,
                       const AcceptedWords* accepted = nullptr,
                       WordSuggestions* suggestions = nullptr,
                       const AcceptedWords* code_words = nullptr);

// Lists the one text that `read` delivers (given `context` on every
// call) under `name`, as list_unknown_words lists a file: for tests and
// fuzzers that hand a text over in pieces. Returns the exit status.
int list_text(const ListOptions& options, WordLookup& lookup,
              ByteReader::ReadFunction read, void* context,
              std::string_view name, int out_fd, std::FILE* err,
              const AcceptedWords* accepted = nullptr,
              WordSuggestions* suggestions = nullptr,
              const AcceptedWords* code_words = nullptr);

// Finds the unknown words of `text`, the file `name`, as
// list_unknown_words would list them (read in the mode that --mode or the
// name chooses; known in the dictionary, `accepted`, `folder_words` and,
// in names and every mode but text, `code_words`), and hands the place and
// size of each to `found` (given `context`) in text order instead of
// writing it. Sets *field_cut when a run of text without white space was
// judged in parts for lack of memory. Returns false when the dictionary
// could not be read through or memory was short (told on `err`).
bool find_listed_words(const ListOptions& options, WordLookup& lookup,
                       const AcceptedWords* accepted,
                       const AcceptedWords* code_words,
                       const AcceptedChain* folder_words, std::string_view name,
                       std::string_view text, Lister::PlaceFunction found,
                       void* context, std::FILE* err, bool* field_cut);

#endif  // SPELLCHECK_LIST_LIST_FILES_H_
