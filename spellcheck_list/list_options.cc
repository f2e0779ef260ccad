#include "list_options.h"

namespace {

// Takes the long option `arg` (starting "--"); `next` is the argument after
// it, or nullptr. Sets *used_next when the option took that argument.
bool parse_long(std::string_view arg, const char* next, ListOptions* options,
                bool* used_next, OptionError* error) {
  const std::string_view body = arg.substr(2);
  const std::size_t eq = body.find('=');
  const std::string_view name = body.substr(0, eq);
  const bool has_value = eq != std::string_view::npos;
  if (name == "dict") {
    if (has_value) {
      // The value runs to the end of the argument, so it is still
      // zero-terminated where it stands in argv.
      options->dict = arg.data() + 2 + eq + 1;
    } else if (next != nullptr) {
      options->dict = next;
      *used_next = true;
    } else {
      error->kind = OptionError::kNeedsArgument;
      error->text = arg;
      return false;
    }
    return true;
  }
  bool* flag = nullptr;
  if (name == "words") {
    flag = &options->words;
  } else if (name == "unique") {
    flag = &options->unique;
  } else if (name == "help") {
    flag = &options->help;
  } else if (name == "version") {
    flag = &options->version;
  } else {
    error->kind = OptionError::kUnrecognized;
    error->text = arg;
    return false;
  }
  if (has_value) {
    error->kind = OptionError::kTakesNoArgument;
    error->text = arg.substr(0, 2 + name.size());
    return false;
  }
  *flag = true;
  return true;
}

}  // namespace

bool parse_list_options(int argc, char** argv, const char** files,
                        ListOptions* options, OptionError* error) {
  options->files = files;
  options->file_count = 0;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      files[options->file_count++] = argv[i];
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg[1] == '-') {
      bool used_next = false;
      const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
      if (!parse_long(arg, next, options, &used_next, error)) return false;
      if (used_next) ++i;
    } else {
      for (const char c : arg.substr(1)) {
        if (c == 'w') {
          options->words = true;
        } else if (c == 'u') {
          options->unique = true;
        } else if (c == 'h') {
          options->help = true;
        } else {
          error->kind = OptionError::kInvalid;
          error->letter = c;
          return false;
        }
      }
    }
  }
  return true;
}
