#include "list_options.h"

#include <getopt.h>

namespace {

// The values getopt_long gives the long options, above every byte so that
// a short option's letter is never one of them.
enum LongOption {
  kDictOption = 256,
  kWordsOption,
  kUniqueOption,
  kHelpOption,
  kVersionOption,
};

constexpr option kLongOptions[] = {
    {"dict", required_argument, nullptr, kDictOption},
    {"words", no_argument, nullptr, kWordsOption},
    {"unique", no_argument, nullptr, kUniqueOption},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

// The name of the long option `value`.
std::string_view long_name(int value) {
  for (const option& o : kLongOptions) {
    if (o.val == value) return o.name;
  }
  return {};
}

// Whether the argument `arg` (starting "--") names the long option `value`
// in full: getopt_long also takes a name cut short, which this program
// does not.
bool names_in_full(std::string_view arg, int value) {
  const std::string_view body = arg.substr(2);
  return body.substr(0, body.find('=')) == long_name(value);
}

}  // namespace

bool parse_list_options(int argc, char** argv, const char** files,
                        ListOptions* options, OptionError* error) {
  options->files = files;
  options->file_count = 0;
  // "-": every file name is handed over in its place, so that the order is
  // kept and no argument is moved (whatever POSIXLY_CORRECT says); ":": a
  // missing argument is told apart from an unknown option, and getopt_long
  // prints nothing. optind 0 starts a fresh scan.
  static constexpr char kShortOptions[] = "-:wuh";
  opterr = 0;
  optind = 0;
  for (;;) {
    // The argument that the next option comes from.
    const int at = optind > 0 ? optind : 1;
    const int c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    const std::string_view arg = at < argc ? argv[at] : "";
    if (c >= kDictOption && !names_in_full(arg, c)) {
      error->kind = OptionError::kUnrecognized;
      error->text = arg;
      return false;
    }
    switch (c) {
      case 1:
        files[options->file_count++] = optarg;
        break;
      case kDictOption:
        options->dict = optarg;
        break;
      case 'w':
      case kWordsOption:
        options->words = true;
        break;
      case 'u':
      case kUniqueOption:
        options->unique = true;
        break;
      case 'h':
      case kHelpOption:
        options->help = true;
        break;
      case kVersionOption:
        options->version = true;
        break;
      case ':':
        // Only --dict takes an argument.
        error->kind = names_in_full(arg, optopt) ? OptionError::kNeedsArgument
                                                 : OptionError::kUnrecognized;
        error->text = arg;
        return false;
      default:
        if (optopt > 0 && optopt < kDictOption) {
          error->kind = OptionError::kInvalid;
          error->letter = static_cast<char>(optopt);
        } else if (optopt >= kDictOption && names_in_full(arg, optopt)) {
          error->kind = OptionError::kTakesNoArgument;
          error->text = arg.substr(0, arg.find('='));
        } else {
          error->kind = OptionError::kUnrecognized;
          error->text = arg;
        }
        return false;
    }
  }
  // The names after "--".
  for (int i = optind; i < argc; ++i) files[options->file_count++] = argv[i];
  return true;
}
