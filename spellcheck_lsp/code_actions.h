// The code actions of the unknown words in a range of a document:
// "Replace with S" for the first suggestions (a WorkspaceEdit of the
// word's range), and the additions to the personal list and to the
// project's words as commands, which workspace/executeCommand carries out.
#ifndef SPELLCHECK_LSP_CODE_ACTIONS_H_
#define SPELLCHECK_LSP_CODE_ACTIONS_H_

#include <cjson/cJSON.h>

#include <cstddef>
#include <string_view>

#include "spellcheck_list/accepted_words.h"
#include "spellcheck_lsp/lexicon.h"
#include "spellcheck_lsp/open_documents.h"
#include "spellcheck_lsp/text_document.h"

// The commands of the code actions that add a word: the personal list's
// takes the word, the project's the word and the document's URI.
inline constexpr char kAddPersonal[] = "spellcheck.addToPersonalList";
inline constexpr char kAddProject[] = "spellcheck.addToProjectWords";

// The code actions of the unknown words of `doc` that touch the bytes
// [from, to]: at most `suggestions` replacements each, and the additions
// that have a list to go to. Null when memory is short.
cJSON* code_actions_for(const Document& doc, std::size_t from, std::size_t to,
                        Lexicon& lexicon, int suggestions,
                        PositionEncoding encoding);

// How adding a word to a list went.
enum class Addition { kAdded, kNotAWord, kNoMemory, kNotSaved };

// Adds `word` to `words`, the list of the file `path`, and saves the
// file (the words added to it only, to the file as it is now); kNotSaved
// sets *error to the errno.
Addition add_to_list(std::string_view word, AcceptedWords* words,
                     const char* path, int* error);

#endif  // SPELLCHECK_LSP_CODE_ACTIONS_H_
