/*
 * Builds JSON-RPC messages as cJSON trees and writes them framed. send_error, send_result and
 * send_notification make the envelope and hand it to send, which prints the tree, deletes it and
 * writes the text; show_message goes through send_notification. The first failed write sets
 * failed_, and from then on send drops what it is given.
 */
#include "spellcheck_lsp/server_output.h"

#include <cstdarg>
#include <cstring>
#include <string_view>

#include "spellcheck_lsp/json_message.h"
#include "spellcheck_lsp/message_stream.h"

namespace {

// The answer sent when not even an error answer can be made.
constexpr std::string_view kNoMemoryAnswer =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"memory short"}})";

}  // namespace

void ServerOutput::log(const char* format, ...) {
  std::fputs("spellcheck-lsp: ", log_);
  va_list args;
  va_start(args, format);
  std::vfprintf(log_, format, args);
  va_end(args);
  std::fputc('\n', log_);
  // Flushed after each line, so that the line is out even if the process ends abruptly afterwards.
  std::fflush(log_);
}

// Called by send with an id that is not null. If even this small tree gives no text, the constant
// answer goes out: it needs no tree, but carries a null id in place of the request's.
int ServerOutput::send_memory_short(const cJSON* id) {
  clear_json_refusal();
  cJSON* answer = cJSON_CreateObject();
  cJSON_AddStringToObject(answer, "jsonrpc", "2.0");
  cJSON_AddItemToObject(answer, "id", cJSON_Duplicate(id, true));
  cJSON* body = cJSON_AddObjectToObject(answer, "error");
  cJSON_AddNumberToObject(body, "code", kInternalError);
  cJSON_AddStringToObject(body, "message", "memory short");
  std::size_t size = 0;
  char* text = print_json(answer, &size);
  cJSON_Delete(answer);
  const int error = text != nullptr
                        ? write_message(out_, std::string_view(text, size))
                        : write_message(out_, kNoMemoryAnswer);
  cJSON_free(text);
  return error;
}

void ServerOutput::send(cJSON* message, const cJSON* id) {
  // The message is owned here even when it is not written, so it is deleted first.
  if (failed_) {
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
    // Reached for a null message as well as for a tree that print_json gave no text for.
    log("memory short: a message could not be made");
    if (id != nullptr) error = send_memory_short(id);
  }
  clear_json_refusal();
  if (error != 0) {
    log("cannot write to standard output: %s", std::strerror(error));
    failed_ = true;
  }
}

// A null `id` is sent as JSON null. The same null goes on to send, so if this message cannot be
// printed it is only logged.
void ServerOutput::send_error(const cJSON* id, int code, const char* text) {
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

// Leaves out the clear_json_refusal of send_error: `result` was built before this call, and a
// refusal met while building it has to last until send prints.
void ServerOutput::send_result(const cJSON* id, cJSON* result) {
  cJSON* message = cJSON_CreateObject();
  cJSON_AddStringToObject(message, "jsonrpc", "2.0");
  cJSON_AddItemToObject(message, "id", cJSON_Duplicate(id, true));
  cJSON_AddItemToObject(message, "result",
                        result != nullptr ? result : cJSON_CreateNull());
  send(message, id);
}

void ServerOutput::send_notification(const char* method, cJSON* params) {
  cJSON* message = cJSON_CreateObject();
  cJSON_AddStringToObject(message, "jsonrpc", "2.0");
  cJSON_AddStringToObject(message, "method", method);
  cJSON_AddItemToObject(message, "params", params);
  send(message, nullptr);
}

void ServerOutput::show_message(int type, const char* text) {
  clear_json_refusal();
  cJSON* params = cJSON_CreateObject();
  cJSON_AddNumberToObject(params, "type", type);
  cJSON_AddStringToObject(params, "message", text);
  send_notification("window/showMessage", params);
}
