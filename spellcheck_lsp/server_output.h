// What the language server writes: JSON-RPC answers, errors and
// notifications, each a cJSON tree printed and framed whole on the
// protocol's output, and the log of what the user of the editor may want
// to know besides, on its own stream. A tree that memory cut short is
// never sent as if whole: a request gets an error answer instead.
#ifndef SPELLCHECK_LSP_SERVER_OUTPUT_H_
#define SPELLCHECK_LSP_SERVER_OUTPUT_H_

#include <cjson/cJSON.h>

#include <cstdio>

// The error codes of JSON-RPC and of the protocol.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;

// The protocol's MessageType of window/showMessage.
inline constexpr int kMessageError = 1;

class ServerOutput {
 public:
  ServerOutput(int out, std::FILE* log) : out_(out), log_(log) {}

  // One line "spellcheck-lsp: ..." on the log.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::FILE* log_stream() const { return log_; }

  // Sends `message` (a whole tree, deleted here); a tree that memory cut
  // short is replaced by an error answer to `id` (null: a notification,
  // dropped and logged).
  void send(cJSON* message, const cJSON* id);
  void send_error(const cJSON* id, int code, const char* text);
  // Sends the answer `result` (taken; null sends null) to `id`.
  void send_result(const cJSON* id, cJSON* result);
  // Sends the notification `method` with `params` (taken).
  void send_notification(const char* method, cJSON* params);
  void show_message(int type, const char* text);

  // Whether a write failed: nothing more is written.
  bool failed() const { return failed_; }

 private:
  // Writes an error answer to `id` made from a fresh start, after a tree
  // that memory cut short. Returns 0 or the errno of the write.
  int send_memory_short(const cJSON* id);

  int out_;
  std::FILE* log_;
  bool failed_ = false;
};

#endif  // SPELLCHECK_LSP_SERVER_OUTPUT_H_
