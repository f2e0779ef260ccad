// How an open document is read: in the mode of spellcheck-list (text, or
// the markup or code it holds) chosen from the document's languageId,
// which says what the editor takes it for, else from its name and first
// line, as spellcheck-list chooses a file's. The languageId is turned into
// a file name of its language, so that the choice is spellcheck-list's
// (mode_of_file) either way.
#ifndef SPELLCHECK_LSP_DOCUMENT_MODE_H_
#define SPELLCHECK_LSP_DOCUMENT_MODE_H_

#include <string_view>

// The name whose mode the document `uri` of the language `language_id` (a
// languageId of the protocol, or an editor's name of a file type) is read
// in: a file name of that language, or `uri` itself for a language not
// known (plaintext among them).
std::string_view document_mode_name(std::string_view language_id,
                                    std::string_view uri);

#endif  // SPELLCHECK_LSP_DOCUMENT_MODE_H_
