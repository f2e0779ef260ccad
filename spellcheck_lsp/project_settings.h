// The settings of the documents' projects: the .spellcheckrc at the top of
// the work tree of git that a document lies in (or in its folder outside
// one), read as spellcheck-list reads its own. The server takes from it
// the lists of --accept, whose words the project's documents accept, the
// dictionary of --dict, and the mode of --mode=MODE and --mode=MODE:GLOB;
// the other options are spellcheck-list's alone. Each file is read once,
// when its first document opens, and again when one is saved or the
// settings change.
#ifndef SPELLCHECK_LSP_PROJECT_SETTINGS_H_
#define SPELLCHECK_LSP_PROJECT_SETTINGS_H_

#include <cstddef>
#include <string_view>

#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/config_file.h"
#include "spellcheck_list/list_options.h"
#include "spellcheck_lsp/lexicon.h"
#include "spellcheck_lsp/server_output.h"
#include "spellcheck_lsp/server_settings.h"

struct ProjectSettings {
  char* top = nullptr;           // the folder of the .spellcheckrc read
  ConfigFile config;             // holds the options' text
  ListOptions options;           // read from config
  const char** names = nullptr;  // the room of options' files and lists
  NameGlob* globs = nullptr;     // and of its patterns
  AcceptedWords accepted;        // the words of the lists of --accept
  // The lexicon of the dictionary of --dict, where it names another than
  // the settings'; else null (the server's lexicon serves).
  Lexicon* lexicon = nullptr;

  ProjectSettings() = default;
  ProjectSettings(const ProjectSettings&) = delete;
  ProjectSettings& operator=(const ProjectSettings&) = delete;
  ~ProjectSettings();
};

// The mode that the settings `project` give the file `path` (the name of
// --mode=MODE, else of the last --mode=MODE:GLOB that matches it), or
// empty when they give none.
std::string_view project_mode(const ProjectSettings& project,
                              std::string_view path);

class Projects {
 public:
  Projects() = default;
  ~Projects() { clear(); }
  Projects(const Projects&) = delete;
  Projects& operator=(const Projects&) = delete;

  // The settings of the project of the file `path` under the server's
  // `settings`, read when first asked for; null when memory is short (told)
  // or the file `path` names no folder.
  ProjectSettings* for_file(const char* path, const Settings& settings,
                            ServerOutput& output);
  // Forgets every project: they are read anew when next asked for.
  void clear();

 private:
  ProjectSettings* read(const char* folder, const Settings& settings,
                        ServerOutput& output);

  ProjectSettings** items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

#endif  // SPELLCHECK_LSP_PROJECT_SETTINGS_H_
