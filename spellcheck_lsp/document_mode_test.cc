/*
 * Checks the choice of a reading mode from end to end: document_mode_name picks a name, and
 * mode_of_file turns it and the start of the text into a mode.
 */
#include "spellcheck_lsp/document_mode.h"

#include <gtest/gtest.h>

#include "spellcheck_list/file_mode.h"

namespace {

// Each row runs through both functions. "cpp" becomes a.cpp, so a URI without an extension still
// reads as C-like code; "cobol" is not in the table, so the URI comes back and its .html decides.
TEST(DocumentMode, LanguageThenNameThenFirstLine) {
  struct Case {
    const char* language;
    const char* uri;
    // The beginning of the text, which matters only when the name settles nothing, as with the
    // python3 line of /bin/tool.
    const char* start;
    FileMode mode;
    // kAny in the rows whose mode is not kCode.
    CodeSyntax syntax;
  } cases[] = {
      // The languageId decides, whatever the name.
      {"cpp", "file:///src/main", "", FileMode::kCode, CodeSyntax::kCLike},
      {"python", "untitled:Untitled-1", "", FileMode::kCode,
       CodeSyntax::kPython},
      {"markdown", "file:///notes.txt", "", FileMode::kMarkdown,
       CodeSyntax::kAny},
      {"latex", "file:///paper", "", FileMode::kTex, CodeSyntax::kAny},
      {"shellscript", "file:///run", "", FileMode::kCode, CodeSyntax::kShell},
      {"makefile", "file:///x", "", FileMode::kCode, CodeSyntax::kHash},
      {"json", "file:///x", "", FileMode::kCode, CodeSyntax::kJson},
      {"text", "file:///x.md", "", FileMode::kText, CodeSyntax::kAny},
      // plaintext, or a language not known: the name, then the first line.
      {"plaintext", "file:///doc/notes.md", "", FileMode::kMarkdown,
       CodeSyntax::kAny},
      {"", "file:///doc/Makefile", "", FileMode::kCode, CodeSyntax::kHash},
      {"cobol", "file:///doc/page.html", "", FileMode::kHtml, CodeSyntax::kAny},
      {"plaintext", "file:///bin/tool", "#!/usr/bin/env python3\nx\n",
       FileMode::kCode, CodeSyntax::kPython},
      {"plaintext", "untitled:Untitled-2", "teh cat", FileMode::kText,
       CodeSyntax::kAny},
  };
  for (const Case& c : cases) {
    const ReadingMode mode =
        mode_of_file(document_mode_name(c.language, c.uri), c.start);
    // EXPECT lets the remaining rows run after a mismatch, and the language and URI printed tell
    // which row failed.
    EXPECT_EQ(c.mode, mode.mode) << c.language << " " << c.uri;
    EXPECT_EQ(c.syntax, mode.syntax) << c.language << " " << c.uri;
  }
}

}  // namespace
