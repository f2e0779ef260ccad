#include "spellcheck_list/list_report.h"

#include <cstring>

void report(std::FILE* err, std::string_view name, int error) {
  std::fprintf(err, "spellcheck-list: %.*s: %s\n",
               static_cast<int>(name.size()), name.data(),
               std::strerror(error));
}
