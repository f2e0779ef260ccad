/*
 * Writes error lines to a stream, headed by a process-wide name that callers can replace.
 */
#include "spellcheck_list/list_report.h"

#include <cstring>

namespace {

// Only the pointer is kept, so a name set later must stay valid.
const char* g_message_name = "spellcheck-list";

}  // namespace

const char* message_name() { return g_message_name; }

void set_message_name(const char* name) { g_message_name = name; }

void report(std::FILE* err, std::string_view name, int error) {
  // The precision bounds the name, since a string_view need not end in a null.
  std::fprintf(err, "%s: %.*s: %s\n", message_name(),
               static_cast<int>(name.size()), name.data(),
               std::strerror(error));
}
