// The ispell pipe protocol (spellcheck-list -a), as editors speak it to
// their speller: Emacs' ispell and flyspell, and the other tools that
// drive `ispell -a`. After a version line, each line of input is answered
// at once:
//   - a line of text (or one starting with `^`, which is not part of any
//     word) gets a line for each word checked: `*` for a known word (left
//     out in terse mode), `& WORD COUNT OFFSET: S1, S2, ...` for an
//     unknown word with suggestions, `# WORD OFFSET` for one without; then
//     an empty line. OFFSET is the byte position of the word in the line
//     as sent, from 0. Words are those that spellcheck-list lists, with
//     its skips; words joined by an apostrophe (`don't`, `John's`) are
//     answered as one, as ispell.el expects one answer for each word it
//     sends, and are unknown when one of their parts is;
//   - `*WORD` adds the word to the personal list, `&WORD` adds it in lower
//     case, `@WORD` accepts it for the rest of the session, `#` saves the
//     personal list, `!` and `%` turn terse mode on and off; `+`, `-`,
//     `~...`, `` ` `` and `$$...` (modes of ispell and aspell's extensions)
//     are taken and change nothing. None of them is answered.
// The answers are written out before more input is waited for, so that a
// caller that waits for them gets them, however much it sends.
#ifndef SPELLCHECK_LIST_PIPE_PROTOCOL_H_
#define SPELLCHECK_LIST_PIPE_PROTOCOL_H_

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "base/byte_reader.h"
#include "checker/dict_bytes.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/file_mode.h"
#include "spellcheck_list/word_lookup.h"

// The line that starts the protocol, and that -v writes: ispell.el reads
// the ispell version in it, and learns that no ispell option is missing.
std::string_view pipe_version_line();

// What a session works with. All of it outlives the session.
struct PipeSession {
  // The dictionary, and the words of the lists of --accept, known and
  // suggested as well.
  WordLookup* lookup;
  const AcceptedWords* accepted;
  // The personal list: `*WORD` and `&WORD` add to it, `#` saves what was
  // added to the file `personal_path` (nullptr: there is none to save).
  AcceptedWords* personal;
  const char* personal_path;
  // The dictionary's words and its name, for the suggestions.
  DictBytes* dict;
  const char* dict_path;
  // --strict: no word skipped.
  bool strict;
  // With `use_mode` (-a with --mode), the lines are read as the lines of
  // a file in `mode`, one after the other: only the words that the mode
  // checks are answered.
  bool use_mode = false;
  ReadingMode mode{};
};

// Writes the version line to `out_fd`, then answers each line of `in_fd`
// on it until the input ends; tells of failures on `err`. A personal list
// that cannot be saved is told and the session goes on. Returns the exit
// status (list_status.h): kListNoneFound, or kListTrouble when input could
// not be read, output not written or memory was short.
int run_pipe_protocol(const PipeSession& session, int in_fd, int out_fd,
                      std::FILE* err);
// The same, with the session's lines read through `read` (given `context`),
// which may hand them out in pieces of any size.
int run_pipe_protocol(const PipeSession& session, ByteReader::ReadFunction read,
                      void* context, int out_fd, std::FILE* err);

#endif  // SPELLCHECK_LIST_PIPE_PROTOCOL_H_
