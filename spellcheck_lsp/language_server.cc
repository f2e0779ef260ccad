#include "spellcheck_lsp/language_server.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "base/heap_object.h"
#include "spellcheck_list/accepted_lists.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/document_check.h"
#include "spellcheck_list/folder_words.h"
#include "spellcheck_list/list_dictionary.h"
#include "spellcheck_list/list_options.h"
#include "spellcheck_list/personal_list.h"
#include "spellcheck_list/word_suggestions.h"
#include "spellcheck_list/work_tree.h"
#include "spellcheck_lsp/json_message.h"
#include "spellcheck_lsp/message_stream.h"
#include "spellcheck_lsp/text_document.h"

#ifndef SPELLTOOLS_VERSION
#define SPELLTOOLS_VERSION "unknown"
#endif

namespace {

// The error codes of JSON-RPC and of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// The diagnostics published for one document at most: a text of that many
// unknown words is not prose, and an editor slows under more.
constexpr std::size_t kMostDiagnostics = 1000;

// The commands of the code actions that add a word.
constexpr char kAddPersonal[] = "spellcheck.addToPersonalList";
constexpr char kAddProject[] = "spellcheck.addToProjectWords";

// The answer sent when not even an error answer can be made.
constexpr std::string_view kNoMemoryAnswer =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"memory short"}})";

// A copy of `text` in a block from malloc, ended by a zero byte.
char* copy_string(std::string_view text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The file name of a file: URI, percent escapes decoded, in a block from
// malloc; null for another scheme, a name with a zero byte, or no memory.
char* path_of_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return nullptr;
  uri.remove_prefix(kScheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return nullptr;
  const std::string_view host = std::string_view(uri.data(), slash);
  if (!host.empty() && host != "localhost") return nullptr;
  uri.remove_prefix(slash);
  char* path = static_cast<char*>(std::malloc(uri.size() + 1));
  if (path == nullptr) return nullptr;
  std::size_t n = 0;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    char c = uri[i];
    if (c == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 &&
        hex_value(uri[i + 2]) >= 0) {
      c = static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2]));
      i += 2;
    }
    if (c == '\0') {
      std::free(path);
      return nullptr;
    }
    path[n++] = c;
  }
  path[n] = '\0';
  return path;
}

// Whether the folder `dir` is the home, whose .spellcheck-words is the
// personal list.
bool is_home(const char* dir) {
  const char* home = std::getenv("HOME");
  struct stat a;
  struct stat b;
  return home != nullptr && *home != '\0' && stat(home, &a) == 0 &&
         stat(dir, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The project's words of the file `path`: .spellcheck-words at the top
// of its work tree, in a block from malloc; null outside a work tree, in a
// work tree whose top is the home (its list is the personal list), or
// without memory.
char* project_words_of(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return nullptr;
  const std::size_t dir_size = static_cast<std::size_t>(slash - path);
  char* dir = copy_string(std::string_view(path, dir_size == 0 ? 1 : dir_size));
  if (dir == nullptr) return nullptr;
  bool no_memory = false;
  char* top = find_work_tree_top(dir, &no_memory);
  std::free(dir);
  if (top == nullptr || is_home(top)) {
    std::free(top);
    return nullptr;
  }
  const std::size_t top_size = std::strlen(top);
  const bool has_slash = top_size > 0 && top[top_size - 1] == '/';
  char* words =
      static_cast<char*>(std::malloc(top_size + 1 + sizeof kFolderWordsName));
  if (words != nullptr) {
    std::memcpy(words, top, top_size);
    std::size_t at = top_size;
    if (!has_slash) words[at++] = '/';
    std::memcpy(words + at, kFolderWordsName, sizeof kFolderWordsName);
  }
  std::free(top);
  return words;
}

// The settings that the client gives in initializationOptions and
// workspace/didChangeConfiguration.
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
  void clear() {
    std::free(dictionary);
    dictionary = nullptr;
    for (int i = 0; i < accept_count; ++i) std::free(accept[i]);
    std::free(accept);
    accept = nullptr;
    accept_count = 0;
  }
  // Makes *this a copy of `other`; false when memory is short.
  bool copy(const Settings& other) {
    clear();
    strict = other.strict;
    severity = other.severity;
    suggestions = other.suggestions;
    if (other.dictionary != nullptr &&
        (dictionary = copy_string(other.dictionary)) == nullptr) {
      return false;
    }
    if (other.accept_count == 0) return true;
    accept = static_cast<char**>(std::calloc(
        static_cast<std::size_t>(other.accept_count), sizeof(char*)));
    if (accept == nullptr) return false;
    for (int i = 0; i < other.accept_count; ++i) {
      if ((accept[i] = copy_string(other.accept[i])) == nullptr) return false;
      accept_count = i + 1;
    }
    return true;
  }
  void take(Settings& other) {
    clear();
    dictionary = other.dictionary;
    accept = other.accept;
    accept_count = other.accept_count;
    strict = other.strict;
    severity = other.severity;
    suggestions = other.suggestions;
    other.dictionary = nullptr;
    other.accept = nullptr;
    other.accept_count = 0;
  }
};

// The severity named by a setting: a number from 1 to 4 or its name.
bool read_severity(const cJSON* value, int* severity) {
  std::uint64_t n = 0;
  if (json_count(value, &n)) {
    if (n < 1 || n > 4) return false;
    *severity = static_cast<int>(n);
    return true;
  }
  std::string_view name;
  if (!json_string(value, &name)) return false;
  static constexpr std::string_view kNames[] = {"error", "warning",
                                                "information", "hint"};
  for (int i = 0; i < 4; ++i) {
    if (name == kNames[i]) {
      *severity = i + 1;
      return true;
    }
  }
  return false;
}

// Reads `options` into *settings; members that are absent keep the values
// *settings has. False, with *problem naming the member, on a value of the
// wrong kind or no memory. *found counts the members read.
bool read_settings(const cJSON* options, Settings* settings,
                   const char** problem, int* found) {
  *found = 0;
  if (cJSON_IsObject(options)) {
    const cJSON* inner = json_member(options, "spellcheck");
    if (cJSON_IsObject(inner)) options = inner;
  } else if (options != nullptr && !cJSON_IsNull(options)) {
    *problem = "settings";
    return false;
  }
  if (const cJSON* v = json_member(options, "dictionary"); v != nullptr) {
    std::string_view name;
    if (!json_string(v, &name) || name.empty() ||
        name.find('\0') != std::string_view::npos) {
      *problem = "dictionary";
      return false;
    }
    std::free(settings->dictionary);
    settings->dictionary = copy_string(name);
    ++*found;
    if (settings->dictionary == nullptr) {
      *problem = "memory";
      return false;
    }
  }
  if (const cJSON* v = json_member(options, "accept"); v != nullptr) {
    if (!cJSON_IsArray(v)) {
      *problem = "accept";
      return false;
    }
    const int count = cJSON_GetArraySize(v);
    for (int i = 0; i < settings->accept_count; ++i)
      std::free(settings->accept[i]);
    std::free(settings->accept);
    settings->accept_count = 0;
    ++*found;
    settings->accept =
        static_cast<char**>(std::calloc(count > 0 ? count : 1, sizeof(char*)));
    if (settings->accept == nullptr) {
      *problem = "memory";
      return false;
    }
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, v) {
      std::string_view name;
      if (!json_string(item, &name) || name.empty()) {
        *problem = "accept";
        return false;
      }
      char* copy = copy_string(name);
      if (copy == nullptr) {
        *problem = "memory";
        return false;
      }
      settings->accept[settings->accept_count++] = copy;
    }
  }
  if (const cJSON* v = json_member(options, "strict"); v != nullptr) {
    if (!cJSON_IsBool(v)) {
      *problem = "strict";
      return false;
    }
    settings->strict = cJSON_IsTrue(v);
    ++*found;
  }
  if (const cJSON* v = json_member(options, "severity"); v != nullptr) {
    if (!read_severity(v, &settings->severity)) {
      *problem = "severity";
      return false;
    }
    ++*found;
  }
  if (const cJSON* v = json_member(options, "suggestions"); v != nullptr) {
    std::uint64_t n = 0;
    if (!json_count(v, &n) || n > kMostSuggestions) {
      *problem = "suggestions";
      return false;
    }
    settings->suggestions = static_cast<int>(n);
    ++*found;
  }
  return true;
}

// What the words are checked against: the dictionary, the lists of the
// settings and the personal list, loaded together and replaced together.
struct Lexicon {
  ListDictionary dictionary;
  char* dict_path = nullptr;
  AcceptedWords accepted;
  AcceptedWords personal;
  char* personal_path = nullptr;  // null under strict or without a home
  WordSuggestions* suggestions = nullptr;  // made when first asked

  ~Lexicon() {
    delete_on_heap(suggestions);
    std::free(personal_path);
    std::free(dict_path);
  }
};

struct Document {
  char* uri = nullptr;
  TextDocument text;
  bool has_version = false;
  std::int64_t version = 0;
  DocumentMode mode = DocumentMode::kText;
  bool dirty = true;     // changed since it was last checked
  UnknownWords unknown;  // as last checked
  char* path = nullptr;  // of a file: URI, else null
  // The project's words: .spellcheck-words at the top of the file's work
  // tree, or null outside one.
  char* project_words = nullptr;
  ~Document() {
    std::free(uri);
    std::free(path);
    std::free(project_words);
  }
};

// A growable array of owned pointers in a block from malloc.
template <typename T>
class OwnedList {
 public:
  OwnedList() = default;
  ~OwnedList() {
    for (std::size_t i = 0; i < size_; ++i) delete_on_heap(items_[i]);
    std::free(items_);
  }
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  std::size_t size() const { return size_; }
  T* operator[](std::size_t i) const { return items_[i]; }
  // Takes `item`; false, with `item` deleted, when there is no room.
  bool add(T* item) {
    if (size_ == capacity_) {
      const std::size_t capacity = capacity_ == 0 ? 8 : capacity_ * 2;
      T** grown = static_cast<T**>(std::realloc(items_, capacity * sizeof(T*)));
      if (grown == nullptr) {
        delete_on_heap(item);
        return false;
      }
      items_ = grown;
      capacity_ = capacity;
    }
    items_[size_++] = item;
    return true;
  }
  void remove(std::size_t i) {
    delete_on_heap(items_[i]);
    std::memmove(items_ + i, items_ + i + 1, (size_ - i - 1) * sizeof(T*));
    --size_;
  }

 private:
  T** items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class Server {
 public:
  Server(int in, int out, std::FILE* log) : reader_(in), out_(out), log_(log) {}
  ~Server() {
    delete_on_heap(lexicon_);
    delete_on_heap(folders_);
  }
  int run();

 private:
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Sends `message` (a whole tree, deleted here); a tree that memory cut
  // short is replaced by an error answer to `id`.
  void send(cJSON* message, const cJSON* id);
  void send_error(const cJSON* id, int code, const char* text);
  void send_result(const cJSON* id, cJSON* result);
  void send_notification(const char* method, cJSON* params);
  void show_message(int type, const char* text);

  void take_body(std::string_view body);
  void dispatch(const cJSON* message);
  void handle_request(const char* method, const cJSON* id, const cJSON* params);
  void handle_notification(const char* method, const cJSON* params);

  void initialize(const cJSON* id, const cJSON* params);
  // Loads the dictionary and lists of `settings`; false, after telling
  // why, when the dictionary cannot be opened.
  bool load_lexicon(const Settings& settings);
  void change_configuration(const cJSON* params);
  void open_document(const cJSON* params);
  void change_document(const cJSON* params);
  void close_document(const cJSON* params);
  // A list of words saved from the editor is read again, and every
  // document checked with it.
  void save_document(const cJSON* params);
  void code_action(const cJSON* id, const cJSON* params);
  void execute_command(const cJSON* id, const cJSON* params);

  Document* find_document(std::string_view uri, std::size_t* index = nullptr);
  // Reads the lists of the folders anew (after one changed).
  void reload_folder_words();
  void check_pending();
  void check_and_publish(Document* doc);
  void publish(const Document& doc, bool clear);
  void mark_all_dirty();
  // A diagnostic's range for bytes [start, end) of `text`.
  cJSON* make_range(TextPosition start, TextPosition end);

  MessageReader reader_;
  int out_;
  std::FILE* log_;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exit_ = false;
  bool output_failed_ = false;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  Settings settings_;
  Lexicon* lexicon_ = nullptr;
  // The .spellcheck-words of the documents' folders, read when first asked
  // for, as spellcheck-list reads them.
  FolderWords* folders_ = nullptr;
  OwnedList<Document> documents_;
};

void Server::log(const char* format, ...) {
  std::fputs("spellcheck-lsp: ", log_);
  va_list args;
  va_start(args, format);
  std::vfprintf(log_, format, args);
  va_end(args);
  std::fputc('\n', log_);
  std::fflush(log_);
}

void Server::send(cJSON* message, const cJSON* id) {
  if (output_failed_) {
    cJSON_Delete(message);
    return;
  }
  std::size_t size = 0;
  char* text = message != nullptr ? print_json(message, &size) : nullptr;
  cJSON_Delete(message);
  int error = 0;
  if (text != nullptr) {
    error = write_message(out_, std::string_view(text, size));
    cJSON_free(text);
  } else {
    log("memory short: a message could not be made");
    if (id != nullptr) {
      // An answer is owed: an error answer, from a fresh start.
      clear_json_refusal();
      cJSON* answer = cJSON_CreateObject();
      cJSON_AddStringToObject(answer, "jsonrpc", "2.0");
      cJSON_AddItemToObject(answer, "id", cJSON_Duplicate(id, true));
      cJSON* body = cJSON_AddObjectToObject(answer, "error");
      cJSON_AddNumberToObject(body, "code", kInternalError);
      cJSON_AddStringToObject(body, "message", "memory short");
      text = print_json(answer, &size);
      cJSON_Delete(answer);
      error = text != nullptr
                  ? write_message(out_, std::string_view(text, size))
                  : write_message(out_, kNoMemoryAnswer);
      cJSON_free(text);
    }
  }
  clear_json_refusal();
  if (error != 0) {
    log("cannot write to standard output: %s", std::strerror(error));
    output_failed_ = true;
  }
}

void Server::send_error(const cJSON* id, int code, const char* text) {
  clear_json_refusal();
  cJSON* message = cJSON_CreateObject();
  cJSON_AddStringToObject(message, "jsonrpc", "2.0");
  cJSON_AddItemToObject(
      message, "id",
      id != nullptr ? cJSON_Duplicate(id, true) : cJSON_CreateNull());
  cJSON* error = cJSON_AddObjectToObject(message, "error");
  cJSON_AddNumberToObject(error, "code", code);
  cJSON_AddStringToObject(error, "message", text);
  send(message, id);
}

void Server::send_result(const cJSON* id, cJSON* result) {
  cJSON* message = cJSON_CreateObject();
  cJSON_AddStringToObject(message, "jsonrpc", "2.0");
  cJSON_AddItemToObject(message, "id", cJSON_Duplicate(id, true));
  cJSON_AddItemToObject(message, "result",
                        result != nullptr ? result : cJSON_CreateNull());
  send(message, id);
}

void Server::send_notification(const char* method, cJSON* params) {
  cJSON* message = cJSON_CreateObject();
  cJSON_AddStringToObject(message, "jsonrpc", "2.0");
  cJSON_AddStringToObject(message, "method", method);
  cJSON_AddItemToObject(message, "params", params);
  send(message, nullptr);
}

void Server::show_message(int type, const char* text) {
  clear_json_refusal();
  cJSON* params = cJSON_CreateObject();
  cJSON_AddNumberToObject(params, "type", type);
  cJSON_AddStringToObject(params, "message", text);
  send_notification("window/showMessage", params);
}

int Server::run() {
  for (;;) {
    // The documents changed are checked when the client pauses, so that a
    // burst of changes is checked once, after its last.
    if (initialized_ && !shut_down_ && !reader_.input_waiting()) {
      check_pending();
    }
    if (output_failed_) return 1;
    std::string_view body;
    switch (reader_.next(&body)) {
      case MessageReader::Event::kMessage:
        take_body(body);
        break;
      case MessageReader::Event::kBadHeader:
        log("a malformed header was skipped");
        send_error(nullptr, kParseError, "malformed header");
        break;
      case MessageReader::Event::kTooLarge:
        log("a message longer than %llu bytes was skipped",
            static_cast<unsigned long long>(MessageReader::kMaxBody));
        send_error(nullptr, kInvalidRequest, "message too large");
        break;
      case MessageReader::Event::kNoMemory:
        log("memory short: a message was skipped");
        send_error(nullptr, kInternalError, "memory short");
        break;
      case MessageReader::Event::kEnd:
        log("the input ended without exit");
        return 1;
      case MessageReader::Event::kReadError:
        log("cannot read standard input: %s", std::strerror(reader_.error()));
        return 1;
    }
    if (exit_) return shut_down_ ? 0 : 1;
    if (output_failed_) return 1;
  }
}

void Server::take_body(std::string_view body) {
  if (const char* problem = json_bytes_problem(body); problem != nullptr) {
    send_error(nullptr, kParseError, problem);
    return;
  }
  clear_json_refusal();
  cJSON* message = cJSON_ParseWithLength(body.data(), body.size());
  if (message == nullptr || json_memory_refused()) {
    const bool memory = json_memory_refused();
    cJSON_Delete(message);
    if (memory) log("memory short: a message could not be read");
    send_error(nullptr, memory ? kInternalError : kParseError,
               memory ? "memory short" : "invalid JSON");
    return;
  }
  dispatch(message);
  cJSON_Delete(message);
}

void Server::dispatch(const cJSON* message) {
  const cJSON* id = json_member(message, "id");
  if (id != nullptr && !cJSON_IsNumber(id) && !cJSON_IsString(id)) {
    send_error(nullptr, kInvalidRequest, "invalid id");
    return;
  }
  const cJSON* method = json_member(message, "method");
  if (!cJSON_IsObject(message) ||
      (method != nullptr && !cJSON_IsString(method))) {
    send_error(id, kInvalidRequest, "invalid request");
    return;
  }
  if (method == nullptr) {
    // An answer of the client: the server asks nothing, so it is dropped.
    if (id == nullptr || (json_member(message, "result") == nullptr &&
                          json_member(message, "error") == nullptr)) {
      send_error(id, kInvalidRequest, "invalid request");
    }
    return;
  }
  const cJSON* params = json_member(message, "params");
  if (id != nullptr) {
    handle_request(method->valuestring, id, params);
  } else {
    handle_notification(method->valuestring, params);
  }
}

void Server::handle_request(const char* method, const cJSON* id,
                            const cJSON* params) {
  const std::string_view name = method;
  if (!initialized_) {
    if (name == "initialize") {
      initialize(id, params);
    } else {
      send_error(id, kServerNotInitialized, "not initialized");
    }
    return;
  }
  if (shut_down_) {
    send_error(id, kInvalidRequest, "shut down");
    return;
  }
  // The answer follows the diagnostics of every change before it.
  check_pending();
  if (name == "initialize") {
    send_error(id, kInvalidRequest, "initialized already");
  } else if (name == "shutdown") {
    shut_down_ = true;
    send_result(id, nullptr);
  } else if (name == "textDocument/codeAction") {
    code_action(id, params);
  } else if (name == "workspace/executeCommand") {
    execute_command(id, params);
  } else {
    send_error(id, kMethodNotFound, "method not found");
  }
}

void Server::handle_notification(const char* method, const cJSON* params) {
  const std::string_view name = method;
  if (name == "exit") {
    exit_ = true;
    return;
  }
  // Before initialize, and after shutdown, notifications are dropped.
  if (!initialized_ || shut_down_) return;
  if (name == "textDocument/didOpen") {
    open_document(params);
  } else if (name == "textDocument/didChange") {
    change_document(params);
  } else if (name == "textDocument/didClose") {
    close_document(params);
  } else if (name == "textDocument/didSave") {
    save_document(params);
  } else if (name == "workspace/didChangeConfiguration") {
    change_configuration(params);
  }
  // initialized, $/cancelRequest (each request is answered before the next
  // message is read) and those unknown need nothing.
}

void Server::initialize(const cJSON* id, const cJSON* params) {
  const cJSON* encodings =
      json_member(json_member(json_member(params, "capabilities"), "general"),
                  "positionEncodings");
  PositionEncoding encoding = PositionEncoding::kUtf16;
  if (cJSON_IsArray(encodings)) {
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, encodings) {
      std::string_view name;
      if (json_string(item, &name) && name == "utf-8") {
        encoding = PositionEncoding::kUtf8;
      }
    }
  }
  Settings settings;
  const char* problem = nullptr;
  int found = 0;
  if (!read_settings(json_member(params, "initializationOptions"), &settings,
                     &problem, &found)) {
    send_error(id, kInvalidParams, "invalid initializationOptions");
    return;
  }
  if (!load_lexicon(settings)) {
    send_error(id, kInternalError, "the dictionary cannot be opened");
    return;
  }
  settings_.take(settings);
  encoding_ = encoding;
  reload_folder_words();
  initialized_ = true;

  clear_json_refusal();
  cJSON* result = cJSON_CreateObject();
  cJSON* capabilities = cJSON_AddObjectToObject(result, "capabilities");
  cJSON_AddStringToObject(
      capabilities, "positionEncoding",
      encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16");
  cJSON* sync = cJSON_AddObjectToObject(capabilities, "textDocumentSync");
  cJSON_AddTrueToObject(sync, "openClose");
  cJSON_AddNumberToObject(sync, "change", 2);  // incremental (or full)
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
  send_result(id, result);
}

bool Server::load_lexicon(const Settings& settings) {
  auto* lexicon = new_on_heap<Lexicon>();
  if (lexicon == nullptr) {
    log("memory short: the dictionary cannot be loaded");
    return false;
  }
  const char* path = find_dictionary(settings.dictionary);
  lexicon->dict_path = copy_string(path);
  if (lexicon->dict_path == nullptr ||
      !lexicon->dictionary.open(lexicon->dict_path, log_)) {
    log("%s: the dictionary cannot be opened", path);
    delete_on_heap(lexicon);
    return false;
  }
  for (int i = 0; i < settings.accept_count; ++i) {
    // A list that cannot be read is told and left out.
    load_accepted_list(settings.accept[i], false, &lexicon->accepted, log_);
  }
  ListOptions options;
  options.strict = settings.strict;
  bool no_memory = false;
  lexicon->personal_path = personal_list_path(options, &no_memory);
  if (lexicon->personal_path != nullptr) {
    load_accepted_list(lexicon->personal_path, true, &lexicon->personal, log_);
  }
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
    log("the settings were not changed: invalid %s", problem);
    show_message(1, "spellcheck: invalid settings, not changed");
    return;
  }
  if (found == 0) return;
  if (!load_lexicon(settings)) {
    show_message(1,
                 "spellcheck: the dictionary cannot be opened; the "
                 "settings were not changed");
    return;
  }
  settings_.take(settings);
  mark_all_dirty();
}

Document* Server::find_document(std::string_view uri, std::size_t* index) {
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    if (uri == documents_[i]->uri) {
      if (index != nullptr) *index = i;
      return documents_[i];
    }
  }
  return nullptr;
}

void Server::reload_folder_words() {
  delete_on_heap(folders_);
  folders_ = new_on_heap<FolderWords>(log_);
  if (folders_ == nullptr) log("memory short: the folders' words are not read");
}

void Server::open_document(const cJSON* params) {
  const cJSON* item = json_member(params, "textDocument");
  std::string_view uri;
  std::string_view language;
  cJSON* text = cJSON_GetObjectItemCaseSensitive(item, "text");
  if (!json_string(json_member(item, "uri"), &uri) || !cJSON_IsString(text) ||
      text->valuestring == nullptr) {
    log("textDocument/didOpen without a document: dropped");
    return;
  }
  json_string(json_member(item, "languageId"), &language);
  Document* doc = find_document(uri);
  if (doc == nullptr) {
    doc = new_on_heap<Document>();
    if (doc != nullptr && (doc->uri = copy_string(uri)) == nullptr) {
      delete_on_heap(doc);
      doc = nullptr;
    }
    // A document not taken is deleted by add().
    if (doc == nullptr || !documents_.add(doc)) {
      log("memory short: a document could not be opened");
      return;
    }
    doc->path = path_of_uri(uri);
    if (doc->path != nullptr) doc->project_words = project_words_of(doc->path);
  }
  // The text parsed is taken over, not copied, so that a large document
  // is held once.
  char* block = text->valuestring;
  text->valuestring = nullptr;
  doc->text.adopt(block, std::strlen(block));
  std::uint64_t version = 0;
  doc->has_version = json_count(json_member(item, "version"), &version);
  doc->version = static_cast<std::int64_t>(version);
  doc->mode = document_mode(language, uri);
  doc->dirty = true;
}

void Server::change_document(const cJSON* params) {
  const cJSON* item = json_member(params, "textDocument");
  std::string_view uri;
  const cJSON* changes = json_member(params, "contentChanges");
  Document* doc = json_string(json_member(item, "uri"), &uri)
                      ? find_document(uri)
                      : nullptr;
  if (doc == nullptr || !cJSON_IsArray(changes)) {
    log("textDocument/didChange of a document not open: dropped");
    return;
  }
  const cJSON* change = nullptr;
  cJSON_ArrayForEach(change, changes) {
    std::string_view text;
    if (!json_string(json_member(change, "text"), &text)) {
      log("%s: a change without text: dropped", doc->uri);
      break;
    }
    const cJSON* range = json_member(change, "range");
    if (range == nullptr) {
      if (!doc->text.assign(text))
        log("memory short: %s not changed", doc->uri);
      continue;
    }
    TextPosition start;
    TextPosition end;
    if (!json_position(json_member(range, "start"), &start) ||
        !json_position(json_member(range, "end"), &end)) {
      log("%s: a change with an invalid range: dropped", doc->uri);
      break;
    }
    PositionFit start_fit;
    PositionFit end_fit;
    const std::string_view now = doc->text.text();
    const std::size_t from = offset_of(now, start, encoding_, &start_fit);
    const std::size_t to = offset_of(now, end, encoding_, &end_fit);
    if (from > to) {
      log("%s: a change whose range ends before it starts: dropped", doc->uri);
      break;
    }
    if (start_fit == PositionFit::kPastText ||
        end_fit == PositionFit::kPastText) {
      log("%s: a change past the end of the text, made at its end", doc->uri);
    }
    if (!doc->text.replace(from, to, text)) {
      log("memory short: %s not changed", doc->uri);
      break;
    }
  }
  std::uint64_t version = 0;
  doc->has_version = json_count(json_member(item, "version"), &version);
  doc->version = static_cast<std::int64_t>(version);
  doc->dirty = true;
}

void Server::close_document(const cJSON* params) {
  std::string_view uri;
  std::size_t index = 0;
  Document* doc =
      json_string(json_member(json_member(params, "textDocument"), "uri"), &uri)
          ? find_document(uri, &index)
          : nullptr;
  if (doc == nullptr) return;
  publish(*doc, true);
  documents_.remove(index);
}

void Server::save_document(const cJSON* params) {
  std::string_view uri;
  const Document* doc =
      json_string(json_member(json_member(params, "textDocument"), "uri"), &uri)
          ? find_document(uri)
          : nullptr;
  if (doc == nullptr || doc->path == nullptr) return;
  const char* slash = std::strrchr(doc->path, '/');
  const char* name = slash != nullptr ? slash + 1 : doc->path;
  if (std::strcmp(name, kFolderWordsName) != 0) return;
  if (lexicon_->personal_path != nullptr &&
      std::strcmp(doc->path, lexicon_->personal_path) == 0) {
    if (!load_lexicon(settings_)) return;
  }
  reload_folder_words();
  mark_all_dirty();
}

void Server::mark_all_dirty() {
  for (std::size_t i = 0; i < documents_.size(); ++i)
    documents_[i]->dirty = true;
}

void Server::check_pending() {
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    if (documents_[i]->dirty) check_and_publish(documents_[i]);
  }
}

void Server::check_and_publish(Document* doc) {
  doc->dirty = false;
  // The personal list, then the lists of the document's folders.
  const AcceptedChain* folders = doc->path != nullptr && folders_ != nullptr
                                     ? folders_->for_file(doc->path)
                                     : nullptr;
  const AcceptedChain personal{&lexicon_->personal, folders};
  const KnownWords known{lexicon_->dictionary, &lexicon_->accepted, &personal};
  CheckSettings check;
  check.strict = settings_.strict;
  check.mode = doc->mode;
  check.most_words = kMostDiagnostics;
  if (!find_unknown_words(doc->text.text(), check, known, &doc->unknown)) {
    lexicon_->dictionary.tell_failure(log_);
  }
  if (doc->unknown.memory_short()) {
    log("memory short: %s: some unknown words are not shown", doc->uri);
  }
  publish(*doc, false);
}

cJSON* Server::make_range(TextPosition start, TextPosition end) {
  cJSON* range = cJSON_CreateObject();
  cJSON* from = cJSON_AddObjectToObject(range, "start");
  cJSON_AddNumberToObject(from, "line", static_cast<double>(start.line));
  cJSON_AddNumberToObject(from, "character",
                          static_cast<double>(start.character));
  cJSON* to = cJSON_AddObjectToObject(range, "end");
  cJSON_AddNumberToObject(to, "line", static_cast<double>(end.line));
  cJSON_AddNumberToObject(to, "character", static_cast<double>(end.character));
  return range;
}

void Server::publish(const Document& doc, bool clear) {
  clear_json_refusal();
  cJSON* params = cJSON_CreateObject();
  cJSON_AddStringToObject(params, "uri", doc.uri);
  if (doc.has_version && !clear) {
    cJSON_AddNumberToObject(params, "version",
                            static_cast<double>(doc.version));
  }
  cJSON* list = cJSON_AddArrayToObject(params, "diagnostics");
  if (!clear) {
    const std::string_view text = doc.text.text();
    PositionCursor cursor(text, encoding_);
    char message[sizeof "Unknown word: " + 64 + 3];
    for (std::size_t i = 0; i < doc.unknown.size(); ++i) {
      const UnknownWord& word = doc.unknown[i];
      const TextPosition start = cursor.position_of(word.offset);
      const TextPosition end = cursor.position_of(word.offset + word.size);
      cJSON* diagnostic = cJSON_CreateObject();
      cJSON_AddItemToObject(diagnostic, "range", make_range(start, end));
      cJSON_AddNumberToObject(diagnostic, "severity", settings_.severity);
      cJSON_AddStringToObject(diagnostic, "source", "spellcheck");
      // A word longer than any in a dictionary is shown by its start.
      const int shown = word.size > 64 ? 64 : static_cast<int>(word.size);
      std::snprintf(message, sizeof message, "Unknown word: %.*s%s", shown,
                    text.data() + word.offset, word.size > 64 ? "..." : "");
      cJSON_AddStringToObject(diagnostic, "message", message);
      cJSON_AddItemToArray(list, diagnostic);
    }
  }
  send_notification("textDocument/publishDiagnostics", params);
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
    send_error(id, kInvalidParams, "invalid params");
    return;
  }
  Document* doc = find_document(uri);
  if (doc == nullptr) {
    send_error(id, kInvalidParams, "document not open");
    return;
  }
  const std::string_view text = doc->text.text();
  PositionFit start_fit;
  PositionFit end_fit;
  const std::size_t from = offset_of(text, start, encoding_, &start_fit);
  const std::size_t to = offset_of(text, end, encoding_, &end_fit);
  if (start_fit == PositionFit::kPastText ||
      end_fit == PositionFit::kPastText || from > to) {
    send_error(id, kInvalidParams, "range outside the document");
    return;
  }
  clear_json_refusal();
  cJSON* actions = cJSON_CreateArray();
  PositionCursor cursor(text, encoding_);
  SuggestionList suggested;
  for (std::size_t i = 0; i < doc->unknown.size(); ++i) {
    const UnknownWord& word = doc->unknown[i];
    if (word.offset > to) break;
    if (word.offset + word.size < from) continue;
    const std::string_view typed =
        std::string_view(text.data() + word.offset, word.size);
    const TextPosition word_start = cursor.position_of(word.offset);
    const TextPosition word_end = cursor.position_of(word.offset + word.size);
    if (lexicon_->suggestions == nullptr) {
      const AcceptedWords* sets[2] = {&lexicon_->accepted, &lexicon_->personal};
      lexicon_->suggestions = new_on_heap<WordSuggestions>(
          lexicon_->dictionary.words(), lexicon_->dict_path, sets, 2);
    }
    const int count =
        lexicon_->suggestions == nullptr || settings_.suggestions == 0
            ? 0
            : lexicon_->suggestions->suggest(typed, settings_.suggestions,
                                             &suggested);
    for (int s = 0; s < count; ++s) {
      const std::string_view replacement = suggested[s];
      char title[sizeof "Replace with " + 32];
      std::snprintf(title, sizeof title, "Replace with %.*s",
                    static_cast<int>(replacement.size()), replacement.data());
      cJSON* action = cJSON_CreateObject();
      cJSON_AddStringToObject(action, "title", title);
      cJSON_AddStringToObject(action, "kind", "quickfix");
      cJSON* changes = cJSON_AddObjectToObject(
          cJSON_AddObjectToObject(action, "edit"), "changes");
      cJSON* edits = cJSON_AddArrayToObject(changes, doc->uri);
      cJSON* edit = cJSON_CreateObject();
      cJSON_AddItemToObject(edit, "range", make_range(word_start, word_end));
      char* copy = copy_string(replacement);
      cJSON_AddItemToObject(edit, "newText",
                            cJSON_CreateString(copy != nullptr ? copy : ""));
      if (copy == nullptr) cJSON_AddNullToObject(edit, "memory");
      std::free(copy);
      cJSON_AddItemToArray(edits, edit);
      cJSON_AddItemToArray(actions, action);
    }
    // The additions, for a word that can be a list's line.
    if (typed.size() > static_cast<std::size_t>(kMaxWord)) continue;
    char* word_text = copy_string(typed);
    if (word_text == nullptr) {
      cJSON_Delete(actions);
      send_error(id, kInternalError, "memory short");
      return;
    }
    const auto add_command = [&](const char* title_format, const char* command,
                                 bool with_uri) {
      char title[sizeof "Add '' to the project's words" + 32];
      std::snprintf(title, sizeof title, title_format, word_text);
      cJSON* action = cJSON_CreateObject();
      cJSON_AddStringToObject(action, "title", title);
      cJSON_AddStringToObject(action, "kind", "quickfix");
      cJSON* call = cJSON_AddObjectToObject(action, "command");
      cJSON_AddStringToObject(call, "title", title);
      cJSON_AddStringToObject(call, "command", command);
      cJSON* arguments = cJSON_AddArrayToObject(call, "arguments");
      cJSON_AddItemToArray(arguments, cJSON_CreateString(word_text));
      if (with_uri)
        cJSON_AddItemToArray(arguments, cJSON_CreateString(doc->uri));
      cJSON_AddItemToArray(actions, action);
    };
    if (lexicon_->personal_path != nullptr) {
      add_command("Add '%s' to the personal list", kAddPersonal, false);
    }
    if (doc->project_words != nullptr) {
      add_command("Add '%s' to the project's words", kAddProject, true);
    }
    std::free(word_text);
  }
  send_result(id, actions);
}

void Server::execute_command(const cJSON* id, const cJSON* params) {
  std::string_view command;
  const cJSON* arguments = json_member(params, "arguments");
  std::string_view word;
  if (!json_string(json_member(params, "command"), &command) ||
      !cJSON_IsArray(arguments) ||
      !json_string(cJSON_GetArrayItem(arguments, 0), &word)) {
    send_error(id, kInvalidParams, "invalid params");
    return;
  }
  // The personal list is held, and the word is added to it; the project's
  // words are read again with the folders' lists after the file changed.
  AcceptedWords project;
  AcceptedWords* words = nullptr;
  const char* path = nullptr;
  if (command == kAddPersonal) {
    words = &lexicon_->personal;
    path = lexicon_->personal_path;
  } else if (command == kAddProject) {
    std::string_view uri;
    Document* doc = json_string(cJSON_GetArrayItem(arguments, 1), &uri)
                        ? find_document(uri)
                        : nullptr;
    if (doc != nullptr && doc->project_words != nullptr) {
      words = &project;
      path = doc->project_words;
    }
  } else {
    send_error(id, kInvalidParams, "unknown command");
    return;
  }
  if (words == nullptr || path == nullptr) {
    send_error(id, kInvalidParams, "no list to add the word to");
    return;
  }
  const std::size_t before = words->size();
  switch (words->add(word)) {
    case AcceptedWords::kNotAWord:
      send_error(id, kInvalidParams, "not a word");
      return;
    case AcceptedWords::kNoMemory:
      send_error(id, kInternalError, "memory short");
      return;
    case AcceptedWords::kPresent:
    case AcceptedWords::kAdded:
      break;
  }
  if (const int error = save_personal_list(path, *words, before).code();
      error != 0) {
    log("%s: %s", path, std::strerror(error));
    char text[256];
    std::snprintf(text, sizeof text, "%s: %s", path, std::strerror(error));
    send_error(id, kInternalError, text);
    return;
  }
  if (words == &project) reload_folder_words();
  // The documents checked again come before the answer: a client that
  // waits for the answer may read no further until the server writes again.
  mark_all_dirty();
  check_pending();
  send_result(id, nullptr);
}

}  // namespace

int run_language_server(int in, int out, std::FILE* log) {
  // A client gone is a failed write, told, not a signal.
  signal(SIGPIPE, SIG_IGN);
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
