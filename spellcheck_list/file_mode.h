// How spellcheck-list reads a file: as prose (text), or as the markup or
// code that its name says it holds, so that only what its authors wrote
// for readers is checked. The mode of a file comes from --mode, else from
// its name (an extension, or a well-known name such as Makefile), else
// from a "#!" line; anything else is text.
#ifndef SPELLCHECK_LIST_FILE_MODE_H_
#define SPELLCHECK_LIST_FILE_MODE_H_

#include <string_view>

enum class FileMode : unsigned char {
  kText,
  kMarkdown,
  kTex,
  kHtml,  // also XML and SVG
  kRoff,
  kCode,
};

// The syntax of a language's comments and strings, for the code mode.
enum class CodeSyntax : unsigned char {
  kCLike,     // // and /* */; "" and '' strings or characters, `` strings
  kRust,      // as kCLike, but '' a character only: 'a> is a lifetime
  kCss,       // /* */ only
  kHash,      // # comments; "" and '' strings
  kPython,    // # comments; '' "" ''' """ strings (docstrings)
  kShell,     // # after a blank only; "" '' strings
  kDashDash,  // -- comments and /* */ (SQL); '' and "" strings
  kLua,       // -- and --[[ ]] comments; '' "" strings
  kHaskell,   // -- and {- -} comments; "" strings
  kLisp,      // ; comments; "" strings; - inside names
  kIni,       // ; and # comments at a line's start
  kJson,      // no comments: string values checked, keys are names
  kAny,       // --mode=code on a name of no known language: // /* */ #
};

struct ReadingMode {
  FileMode mode = FileMode::kText;
  CodeSyntax syntax = CodeSyntax::kAny;
};

// The mode named by `name` (text, markdown, tex, html, roff, code).
// Returns false for any other name.
bool parse_mode_name(std::string_view name, FileMode* mode);

// The name of `mode`, as --mode takes it.
std::string_view mode_name(FileMode mode);

// The mode that the file name `path` tells (its last component: a
// well-known name, else its extension, with a trailing ".in" taken off);
// returns false when the name tells none.
bool mode_of_name(std::string_view path, ReadingMode* mode);

// The mode that a first line "#!INTERPRETER ..." tells (an "env" before
// the interpreter is passed over); returns false for any other line.
bool mode_of_first_line(std::string_view first_line, ReadingMode* mode);

// The mode of a file: its name's, else its first line's, else text.
// `start` is the beginning of the file (its first line, or more).
ReadingMode mode_of_file(std::string_view path, std::string_view start);

// The mode of the file `path` that begins with `start`: the one named
// `forced` (a --mode), with the syntax that the name tells for the code
// mode (kAny where it tells none); with no `forced` mode, text for
// standard input and mode_of_file's for a file.
ReadingMode choose_mode(std::string_view forced, std::string_view path,
                        std::string_view start, bool standard_input);

#endif  // SPELLCHECK_LIST_FILE_MODE_H_
