#include "spellcheck_lsp/language_server.h"

#include <signal.h>

#include <cstring>
#include <string_view>

#include "base/heap_object.h"
#include "spellcheck_list/folder_words.h"
#include "spellcheck_list/list_report.h"
#include "spellcheck_lsp/code_actions.h"
#include "spellcheck_lsp/diagnostics.h"
#include "spellcheck_lsp/document_mode.h"
#include "spellcheck_lsp/json_message.h"
#include "spellcheck_lsp/lexicon.h"
#include "spellcheck_lsp/message_stream.h"
#include "spellcheck_lsp/open_documents.h"
#include "spellcheck_lsp/project_settings.h"
#include "spellcheck_lsp/server_output.h"
#include "spellcheck_lsp/server_settings.h"
#include "spellcheck_lsp/text_document.h"

#ifndef SPELLTOOLS_VERSION
#define SPELLTOOLS_VERSION "unknown"
#endif

namespace {

// The protocol's TextDocumentSyncKind: incremental (or full) changes.
constexpr int kIncrementalSync = 2;

// The capabilities answered to initialize, in `encoding`.
cJSON* server_capabilities(PositionEncoding encoding) {
  cJSON* result = cJSON_CreateObject();
  cJSON* capabilities = cJSON_AddObjectToObject(result, "capabilities");
  cJSON_AddStringToObject(
      capabilities, "positionEncoding",
      encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16");
  cJSON* sync = cJSON_AddObjectToObject(capabilities, "textDocumentSync");
  cJSON_AddTrueToObject(sync, "openClose");
  cJSON_AddNumberToObject(sync, "change", kIncrementalSync);
  // Told of saves, for the lists of words edited in the editor.
  cJSON_AddFalseToObject(cJSON_AddObjectToObject(sync, "save"), "includeText");
  cJSON* actions = cJSON_AddObjectToObject(capabilities, "codeActionProvider");
  cJSON* kinds = cJSON_AddArrayToObject(actions, "codeActionKinds");
  cJSON_AddItemToArray(kinds, cJSON_CreateString("quickfix"));
  cJSON* commands = cJSON_AddArrayToObject(
      cJSON_AddObjectToObject(capabilities, "executeCommandProvider"),
      "commands");
  cJSON_AddItemToArray(commands, cJSON_CreateString(kAddPersonal));
  cJSON_AddItemToArray(commands, cJSON_CreateString(kAddProject));
  cJSON* info = cJSON_AddObjectToObject(result, "serverInfo");
  cJSON_AddStringToObject(info, "name", "spellcheck-lsp");
  cJSON_AddStringToObject(info, "version", SPELLTOOLS_VERSION);
  return result;
}

// The encoding of positions: UTF-8 when the client offers it, else the
// protocol's UTF-16.
PositionEncoding negotiated_encoding(const cJSON* params) {
  const cJSON* encodings =
      json_member(json_member(json_member(params, "capabilities"), "general"),
                  "positionEncodings");
  PositionEncoding encoding = PositionEncoding::kUtf16;
  if (!cJSON_IsArray(encodings)) return encoding;
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, encodings) {
    std::string_view name;
    if (json_string(item, &name) && name == "utf-8") {
      encoding = PositionEncoding::kUtf8;
    }
  }
  return encoding;
}

// Whether the last name of the file `path` is `name`.
bool is_named(const char* path, const char* name) {
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, name) == 0;
}

class Server {
 public:
  Server(int in, int out, std::FILE* log) : reader_(in), output_(out, log) {}
  ~Server() {
    delete_on_heap(lexicon_);
    delete_on_heap(folders_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  int run();

 private:
  // The message of one body, parsed and dispatched, or answered as an
  // error.
  void take_body(std::string_view body);
  void take_event(MessageReader::Event event, std::string_view body);
  void dispatch(cJSON* message);
  void handle_request(std::string_view method, const cJSON* id,
                      const cJSON* params);
  void handle_notification(std::string_view method, cJSON* params);

  void initialize(const cJSON* id, const cJSON* params);
  // Loads the lexicon of `settings` in place of the one before; false,
  // after telling why, when the dictionary cannot be opened.
  bool load_settings_lexicon(const Settings& settings);
  void change_configuration(const cJSON* params);
  void close_document(const cJSON* params);
  // A list of words saved from the editor is read again, and every
  // document checked with it.
  void save_document(const cJSON* params);
  void code_action(const cJSON* id, const cJSON* params);
  void execute_command(const cJSON* id, const cJSON* params);
  // The list a command adds to, and its file.
  struct AddTarget {
    AcceptedWords* words = nullptr;
    const char* path = nullptr;
  };
  // The list that `command` adds to (`project`, empty, for the project's
  // words); false, after answering `id` with the error, when there is
  // none.
  bool list_for_command(std::string_view command, const cJSON* arguments,
                        AcceptedWords* project, const cJSON* id,
                        AddTarget* target);
  // Answers `id` with the error of an addition that failed; false then.
  bool tell_addition(const cJSON* id, Addition addition, const char* path,
                     int error);

  // Reads the lists of the folders anew (after one changed).
  void reload_folder_words();
  // Reads the projects' settings anew (after the settings or one of them
  // changed), and gives each document its project's.
  void reload_projects();
  // Gives `doc` the settings of its project, and the mode they name for it
  // or else its own.
  void settle_project(Document* doc);
  // The lexicon that checks `doc`: its project's, or the server's.
  Lexicon& lexicon_of(const Document& doc);
  // Checks and publishes every document changed since its last check.
  void check_pending();

  MessageReader reader_;
  ServerOutput output_;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exit_ = false;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  Settings settings_;
  Lexicon* lexicon_ = nullptr;
  // The .spellcheck-words of the documents' folders, read when first asked
  // for, as spellcheck-list reads them.
  FolderWords* folders_ = nullptr;
  Projects projects_;
  OpenDocuments documents_;
};

int Server::run() {
  for (;;) {
    // The documents changed are checked when the client pauses, so that a
    // burst of changes is checked once, after its last.
    if (initialized_ && !shut_down_ && !reader_.input_waiting()) {
      check_pending();
    }
    if (output_.failed()) return 1;
    std::string_view body;
    const MessageReader::Event event = reader_.next(&body);
    if (event == MessageReader::Event::kEnd) {
      output_.log("the input ended without exit");
      return 1;
    }
    if (event == MessageReader::Event::kReadError) {
      output_.log("cannot read standard input: %s",
                  std::strerror(reader_.error()));
      return 1;
    }
    take_event(event, body);
    if (exit_) return shut_down_ ? 0 : 1;
    if (output_.failed()) return 1;
  }
}

void Server::take_event(MessageReader::Event event, std::string_view body) {
  switch (event) {
    case MessageReader::Event::kMessage:
      take_body(body);
      break;
    case MessageReader::Event::kBadHeader:
      output_.log("a malformed header was skipped");
      output_.send_error(nullptr, kParseError, "malformed header");
      break;
    case MessageReader::Event::kTooLarge:
      output_.log("a message longer than %llu bytes was skipped",
                  static_cast<unsigned long long>(MessageReader::kMaxBody));
      output_.send_error(nullptr, kInvalidRequest, "message too large");
      break;
    case MessageReader::Event::kNoMemory:
      output_.log("memory short: a message was skipped");
      output_.send_error(nullptr, kInternalError, "memory short");
      break;
    case MessageReader::Event::kEnd:
    case MessageReader::Event::kReadError:
      break;
  }
}

void Server::take_body(std::string_view body) {
  if (const char* problem = json_bytes_problem(body); problem != nullptr) {
    output_.send_error(nullptr, kParseError, problem);
    return;
  }
  clear_json_refusal();
  cJSON* message = cJSON_ParseWithLength(body.data(), body.size());
  if (message == nullptr || json_memory_refused()) {
    const bool memory = json_memory_refused();
    cJSON_Delete(message);
    if (memory) output_.log("memory short: a message could not be read");
    output_.send_error(nullptr, memory ? kInternalError : kParseError,
                       memory ? "memory short" : "invalid JSON");
    return;
  }
  dispatch(message);
  cJSON_Delete(message);
}

void Server::dispatch(cJSON* message) {
  const cJSON* id = json_member(message, "id");
  if (id != nullptr && !cJSON_IsNumber(id) && !cJSON_IsString(id)) {
    output_.send_error(nullptr, kInvalidRequest, "invalid id");
    return;
  }
  const cJSON* method = json_member(message, "method");
  if (!cJSON_IsObject(message) ||
      (method != nullptr && !cJSON_IsString(method))) {
    output_.send_error(id, kInvalidRequest, "invalid request");
    return;
  }
  if (method == nullptr) {
    // An answer of the client: the server asks nothing, so it is dropped.
    if (id == nullptr || (json_member(message, "result") == nullptr &&
                          json_member(message, "error") == nullptr)) {
      output_.send_error(id, kInvalidRequest, "invalid request");
    }
    return;
  }
  // didOpen takes its text over from the tree, so params stay writable.
  cJSON* params = cJSON_GetObjectItemCaseSensitive(message, "params");
  if (id != nullptr) {
    handle_request(method->valuestring, id, params);
  } else {
    handle_notification(method->valuestring, params);
  }
}

void Server::handle_request(std::string_view method, const cJSON* id,
                            const cJSON* params) {
  if (!initialized_) {
    if (method == "initialize") {
      initialize(id, params);
    } else {
      output_.send_error(id, kServerNotInitialized, "not initialized");
    }
    return;
  }
  if (shut_down_) {
    output_.send_error(id, kInvalidRequest, "shut down");
    return;
  }
  // The answer follows the diagnostics of every change before it.
  check_pending();
  if (method == "initialize") {
    output_.send_error(id, kInvalidRequest, "initialized already");
  } else if (method == "shutdown") {
    shut_down_ = true;
    output_.send_result(id, nullptr);
  } else if (method == "textDocument/codeAction") {
    code_action(id, params);
  } else if (method == "workspace/executeCommand") {
    execute_command(id, params);
  } else {
    output_.send_error(id, kMethodNotFound, "method not found");
  }
}

void Server::handle_notification(std::string_view method, cJSON* params) {
  if (method == "exit") {
    exit_ = true;
    return;
  }
  // Before initialize, and after shutdown, notifications are dropped.
  if (!initialized_ || shut_down_) return;
  if (method == "textDocument/didOpen") {
    if (Document* doc = open_document(documents_, params, output_)) {
      settle_project(doc);
    }
  } else if (method == "textDocument/didChange") {
    change_document(documents_, params, encoding_, output_);
  } else if (method == "textDocument/didClose") {
    close_document(params);
  } else if (method == "textDocument/didSave") {
    save_document(params);
  } else if (method == "workspace/didChangeConfiguration") {
    change_configuration(params);
  }
  // initialized, $/cancelRequest (each request is answered before the next
  // message is read, so none is left to cancel) and those unknown need
  // nothing.
}

void Server::initialize(const cJSON* id, const cJSON* params) {
  Settings settings;
  const char* problem = nullptr;
  int found = 0;
  if (!read_settings(json_member(params, "initializationOptions"), &settings,
                     &problem, &found)) {
    output_.send_error(id, kInvalidParams, "invalid initializationOptions");
    return;
  }
  if (!load_settings_lexicon(settings)) {
    output_.send_error(id, kInternalError, "the dictionary cannot be opened");
    return;
  }
  settings_.take(settings);
  encoding_ = negotiated_encoding(params);
  reload_folder_words();
  initialized_ = true;
  clear_json_refusal();
  output_.send_result(id, server_capabilities(encoding_));
}

bool Server::load_settings_lexicon(const Settings& settings) {
  Lexicon* lexicon =
      load_lexicon(settings.dictionary, settings.accept, settings.accept_count,
                   settings.strict, output_.log_stream());
  if (lexicon == nullptr) return false;
  delete_on_heap(lexicon_);
  lexicon_ = lexicon;
  return true;
}

void Server::change_configuration(const cJSON* params) {
  // The settings named change; the others stay as they were.
  Settings settings;
  const char* problem = "memory";
  int found = 0;
  if (!settings.copy(settings_) ||
      !read_settings(json_member(params, "settings"), &settings, &problem,
                     &found)) {
    output_.log("the settings were not changed: invalid %s", problem);
    output_.show_message(kMessageError,
                         "spellcheck: invalid settings, not changed");
    return;
  }
  if (found == 0) return;
  if (!load_settings_lexicon(settings)) {
    output_.show_message(kMessageError,
                         "spellcheck: the dictionary cannot be opened; the "
                         "settings were not changed");
    return;
  }
  settings_.take(settings);
  reload_projects();
  documents_.mark_all_dirty();
}

void Server::reload_folder_words() {
  delete_on_heap(folders_);
  folders_ = new_on_heap<FolderWords>(output_.log_stream());
  if (folders_ == nullptr) {
    output_.log("memory short: the folders' words are not read");
  }
}

void Server::reload_projects() {
  projects_.clear();
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    settle_project(documents_[i]);
  }
}

void Server::settle_project(Document* doc) {
  doc->project = doc->path != nullptr && !settings_.strict
                     ? projects_.for_file(doc->path, settings_, output_)
                     : nullptr;
  doc->forced_mode = doc->project != nullptr
                         ? project_mode(*doc->project, doc->path)
                         : std::string_view();
  // A mode of the project's takes the syntax of code from the file's name.
  doc->mode_name =
      !doc->forced_mode.empty()
          ? std::string_view(doc->path)
          : document_mode_name(doc->language != nullptr ? doc->language : "",
                               doc->uri);
  doc->dirty = true;
}

Lexicon& Server::lexicon_of(const Document& doc) {
  return doc.project != nullptr && doc.project->lexicon != nullptr
             ? *doc.project->lexicon
             : *lexicon_;
}

void Server::close_document(const cJSON* params) {
  std::size_t index = 0;
  const Document* doc = document_of(documents_, params, &index);
  if (doc == nullptr) return;
  publish_diagnostics(*doc, encoding_, settings_.severity, true, output_);
  documents_.remove(index);
}

void Server::save_document(const cJSON* params) {
  const Document* doc = document_of(documents_, params);
  if (doc == nullptr || doc->path == nullptr) return;
  if (is_named(doc->path, kConfigName)) {
    reload_projects();
    return;
  }
  if (!is_named(doc->path, kFolderWordsName)) return;
  if (lexicon_->personal_path != nullptr &&
      std::strcmp(doc->path, lexicon_->personal_path) == 0 &&
      !load_settings_lexicon(settings_)) {
    return;
  }
  reload_folder_words();
  documents_.mark_all_dirty();
}

void Server::check_pending() {
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    Document* doc = documents_[i];
    if (!doc->dirty) continue;
    const AcceptedChain* folders = doc->path != nullptr && folders_ != nullptr
                                       ? folders_->for_file(doc->path)
                                       : nullptr;
    const DocumentLists lists{
        &lexicon_->personal,
        doc->project != nullptr ? &doc->project->accepted : nullptr, folders};
    check_document(doc, lexicon_of(*doc), lists, settings_.strict, output_);
    publish_diagnostics(*doc, encoding_, settings_.severity, false, output_);
  }
}

void Server::code_action(const cJSON* id, const cJSON* params) {
  std::string_view uri;
  const cJSON* range = json_member(params, "range");
  TextPosition start;
  TextPosition end;
  if (!json_string(json_member(json_member(params, "textDocument"), "uri"),
                   &uri) ||
      !json_position(json_member(range, "start"), &start) ||
      !json_position(json_member(range, "end"), &end)) {
    output_.send_error(id, kInvalidParams, "invalid params");
    return;
  }
  const Document* doc = documents_.find(uri);
  if (doc == nullptr) {
    output_.send_error(id, kInvalidParams, "document not open");
    return;
  }
  const std::string_view text = doc->text.text();
  PositionFit start_fit;
  PositionFit end_fit;
  const std::size_t from = offset_of(text, start, encoding_, &start_fit);
  const std::size_t to = offset_of(text, end, encoding_, &end_fit);
  if (start_fit == PositionFit::kPastText ||
      end_fit == PositionFit::kPastText || from > to) {
    output_.send_error(id, kInvalidParams, "range outside the document");
    return;
  }
  clear_json_refusal();
  cJSON* actions = code_actions_for(*doc, from, to, lexicon_of(*doc),
                                    settings_.suggestions, encoding_);
  if (actions == nullptr) {
    output_.send_error(id, kInternalError, "memory short");
    return;
  }
  output_.send_result(id, actions);
}

bool Server::list_for_command(std::string_view command, const cJSON* arguments,
                              AcceptedWords* project, const cJSON* id,
                              AddTarget* target) {
  if (command == kAddPersonal) {
    *target = {&lexicon_->personal, lexicon_->personal_path};
  } else if (command == kAddProject) {
    std::string_view uri;
    const Document* doc = json_string(cJSON_GetArrayItem(arguments, 1), &uri)
                              ? documents_.find(uri)
                              : nullptr;
    *target = {project, doc != nullptr ? doc->project_words : nullptr};
  } else {
    output_.send_error(id, kInvalidParams, "unknown command");
    return false;
  }
  if (target->path == nullptr) {
    output_.send_error(id, kInvalidParams, "no list to add the word to");
    return false;
  }
  return true;
}

bool Server::tell_addition(const cJSON* id, Addition addition, const char* path,
                           int error) {
  switch (addition) {
    case Addition::kNotAWord:
      output_.send_error(id, kInvalidParams, "not a word");
      return false;
    case Addition::kNoMemory:
      output_.send_error(id, kInternalError, "memory short");
      return false;
    case Addition::kNotSaved: {
      output_.log("%s: %s", path, std::strerror(error));
      char text[256];
      std::snprintf(text, sizeof text, "%s: %s", path, std::strerror(error));
      output_.send_error(id, kInternalError, text);
      return false;
    }
    case Addition::kAdded:
      break;
  }
  return true;
}

void Server::execute_command(const cJSON* id, const cJSON* params) {
  std::string_view command;
  const cJSON* arguments = json_member(params, "arguments");
  std::string_view word;
  if (!json_string(json_member(params, "command"), &command) ||
      !cJSON_IsArray(arguments) ||
      !json_string(cJSON_GetArrayItem(arguments, 0), &word)) {
    output_.send_error(id, kInvalidParams, "invalid params");
    return;
  }
  // The personal list is held, and the word is added to it; the project's
  // words are read again with the folders' lists after the file changed.
  AcceptedWords project;
  AddTarget target;
  if (!list_for_command(command, arguments, &project, id, &target)) return;
  int error = 0;
  const Addition addition =
      add_to_list(word, target.words, target.path, &error);
  if (!tell_addition(id, addition, target.path, error)) return;
  if (target.words == &project) reload_folder_words();
  // The documents checked again come before the answer: a client that
  // waits for the answer may read no further until the server writes again.
  documents_.mark_all_dirty();
  check_pending();
  output_.send_result(id, nullptr);
}

}  // namespace

int run_language_server(int in, int out, std::FILE* log) {
  // A client gone is a failed write, told, not a signal.
  signal(SIGPIPE, SIG_IGN);
  // The messages of spellcheck-list's dictionary and lists name this
  // program.
  set_message_name("spellcheck-lsp");
  use_json_memory();
  auto* server = new_on_heap<Server>(in, out, log);
  if (server == nullptr) {
    std::fputs("spellcheck-lsp: memory short\n", log);
    return 1;
  }
  const int status = server->run();
  delete_on_heap(server);
  return status;
}
