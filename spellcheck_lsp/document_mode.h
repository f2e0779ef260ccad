// How an open document is read: the mode of spellcheck-list (text, or the
// markup or code it holds) chosen from the document's languageId, which
// says what the editor takes it for, else from its name and first line as
// spellcheck-list chooses a file's.
#ifndef SPELLCHECK_LSP_DOCUMENT_MODE_H_
#define SPELLCHECK_LSP_DOCUMENT_MODE_H_

#include <string_view>

#include "spellcheck_list/file_mode.h"

// The mode of the document `uri` of the language `language_id` (a
// languageId of the protocol, or an editor's name of a file type), whose
// text begins with `start`.
ReadingMode document_mode(std::string_view language_id, std::string_view uri,
                          std::string_view start);

#endif  // SPELLCHECK_LSP_DOCUMENT_MODE_H_
