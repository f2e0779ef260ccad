// The documents the client has open: each one's URI, text, version and
// mode, its file and its work tree's words, and its unknown words as last
// checked; and their sync, whole or by incremental edits whose ranges are
// read in the negotiated position encoding.
#ifndef SPELLCHECK_LSP_OPEN_DOCUMENTS_H_
#define SPELLCHECK_LSP_OPEN_DOCUMENTS_H_

#include <cjson/cJSON.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "spellcheck_list/document_check.h"
#include "spellcheck_lsp/server_output.h"
#include "spellcheck_lsp/text_document.h"

struct ProjectSettings;

struct Document {
  char* uri = nullptr;
  TextDocument text;
  bool has_version = false;
  std::int64_t version = 0;
  // What its mode is chosen by (CheckSettings): a name, and the mode of
  // its project's settings or empty. Chosen by the server.
  std::string_view mode_name;
  std::string_view forced_mode;
  bool dirty = true;     // changed since it was last checked
  UnknownWords unknown;  // as last checked
  char* path = nullptr;  // of a file: URI, else null
  // The project's words: .spellcheck-words at the top of the file's work
  // tree, or null outside one.
  char* project_words = nullptr;
  char* language = nullptr;  // its languageId, or null
  // The settings of its project (.spellcheckrc), held by the server's
  // Projects, or null.
  ProjectSettings* project = nullptr;

  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();
};

// The file name of a file: URI, percent escapes decoded, in a block from
// malloc; null for another scheme, a name with a zero byte, or no memory.
char* path_of_uri(std::string_view uri);

// The open documents, in the order opened, in a block from malloc.
class OpenDocuments {
 public:
  OpenDocuments() = default;
  ~OpenDocuments();
  OpenDocuments(const OpenDocuments&) = delete;
  OpenDocuments& operator=(const OpenDocuments&) = delete;

  std::size_t size() const { return size_; }
  Document* operator[](std::size_t i) const { return items_[i]; }
  // The document of `uri`, or null; *index, when given, is its place.
  Document* find(std::string_view uri, std::size_t* index = nullptr) const;
  // A new document of `uri`, added; null, told, when memory is short.
  Document* add(std::string_view uri, ServerOutput& output);
  void remove(std::size_t i);
  void mark_all_dirty();

 private:
  Document** items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// textDocument/didOpen: the document of `params` opened (or opened
// again), its text taken over from the parsed message (no copy), its
// languageId kept for the choice of its mode (the server's, which knows
// the projects' settings). Returns it, or null when
// the message names no document or memory is short (told).
Document* open_document(OpenDocuments& documents, cJSON* params,
                        ServerOutput& output);

// textDocument/didChange: the changes of `params` made to the document it
// names, whole texts and ranges in `encoding`; a change that cannot be
// made is told, and those after it dropped. Null when the document is not
// open.
Document* change_document(OpenDocuments& documents, const cJSON* params,
                          PositionEncoding encoding, ServerOutput& output);

// The document that `params`' textDocument names, or null; *index, when
// given, is its place.
Document* document_of(const OpenDocuments& documents, const cJSON* params,
                      std::size_t* index = nullptr);

#endif  // SPELLCHECK_LSP_OPEN_DOCUMENTS_H_
