// The diagnostics of a document: its unknown words found anew over the
// lexicon and the lists of its folders, and the publishDiagnostics that
// tells them, one diagnostic a word with its range in the negotiated
// position encoding.
#ifndef SPELLCHECK_LSP_DIAGNOSTICS_H_
#define SPELLCHECK_LSP_DIAGNOSTICS_H_

#include <cjson/cJSON.h>

#include <cstddef>

#include "spellcheck_list/accepted_words.h"
#include "spellcheck_lsp/lexicon.h"
#include "spellcheck_lsp/open_documents.h"
#include "spellcheck_lsp/server_output.h"
#include "spellcheck_lsp/text_document.h"

// The diagnostics published for one document at most: a text of that many
// unknown words is not prose, and an editor slows under more.
inline constexpr std::size_t kMostDiagnostics = 1000;

// What a document's words are known by besides the lexicon's dictionary,
// accepted words and words of code: the personal list, the lists of the
// document's project (.spellcheckrc's --accept) and those of its folders
// (any may be null).
struct DocumentLists {
  const AcceptedWords* personal;
  const AcceptedWords* project;
  const AcceptedChain* folders;
};

// Finds the unknown words of `doc` anew and clears its mark; a dictionary
// that could not be read through, or memory short, is told.
void check_document(Document* doc, Lexicon& lexicon, const DocumentLists& lists,
                    bool strict, ServerOutput& output);

// The range {"start": ..., "end": ...} of two positions.
cJSON* make_range(TextPosition start, TextPosition end);

// The publishDiagnostics of `doc`: its unknown words at `severity`, or an
// empty list when `clear` (the document closed).
void publish_diagnostics(const Document& doc, PositionEncoding encoding,
                         int severity, bool clear, ServerOutput& output);

#endif  // SPELLCHECK_LSP_DIAGNOSTICS_H_
