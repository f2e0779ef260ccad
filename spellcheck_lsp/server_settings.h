// The settings of the language server, as the client gives them in
// initializationOptions and workspace/didChangeConfiguration (either at
// the top or inside "spellcheck"): dictionary, accept, strict, severity
// and suggestions. A change names only those it changes.
#ifndef SPELLCHECK_LSP_SERVER_SETTINGS_H_
#define SPELLCHECK_LSP_SERVER_SETTINGS_H_

#include <cjson/cJSON.h>

#include "spellcheck_list/list_options.h"

struct Settings {
  char* dictionary = nullptr;  // the dictionary file, or null to look
  char** accept = nullptr;     // the lists of accepted words
  int accept_count = 0;
  bool strict = false;
  int severity = 3;  // the protocol's DiagnosticSeverity: Information
  int suggestions = kDefaultSuggestions;

  Settings() = default;
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  ~Settings() { clear(); }

  void clear();
  // Makes *this a copy of `other`; false when memory is short.
  bool copy(const Settings& other);
  // Makes *this what `other` was, leaving `other` without its lists.
  void take(Settings& other);
};

// Reads `options` into *settings; members that are absent keep the values
// *settings has. False, with *problem naming the member (or "memory"), on
// a value of the wrong kind or no memory. *found counts the members read.
bool read_settings(const cJSON* options, Settings* settings,
                   const char** problem, int* found);

#endif  // SPELLCHECK_LSP_SERVER_SETTINGS_H_
