/*
 * Reads an argument vector into a ListOptions in one pass: a loop takes codes from CommandLine,
 * and one switch sets the field for each. The first usage error fills the OptionError and ends the
 * pass. File names and accepted lists grow towards each other from the two ends of one array of
 * the caller's, while patterns go into a second array in the order given. The matching of names
 * and the choice of a mode work afterwards on that second array, so the arguments and both arrays
 * must outlive the options.
 */
#include "spellcheck_list/list_options.h"

#include <algorithm>

#include "base/command_line.h"
#include "base/view_parts.h"
#include "spellcheck_list/glob_match.h"

namespace {

// The values of the long options that no letter stands for.
enum LongOption {
  // These values are case labels beside the letters and the 1 of a file name in one switch, so
  // none may equal a code used there.
  kDictOption = kFirstLongOption,
  kVersionOption,
  kAcceptOption,
  kStrictOption,
  kColumnUnitOption,
  kIncludeOption,
  kExcludeOption,
  kExcludeDirOption,
  kModeOption,
  kNoIgnoreOption,
  kNoConfigOption,
  kInteractiveOption,
  kBackupOption,
};

// An entry that gives a letter shares the case of its short option. The optional argument of
// "suggest" is taken only after "=", so in "--suggest 3" the 3 is a file name. The entry of nulls
// ends the table, as getopt_long needs.
constexpr option kLongOptions[] = {
    {"dict", required_argument, nullptr, kDictOption},
    {"words", no_argument, nullptr, 'w'},
    {"unique", no_argument, nullptr, 'u'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},
    {"accept", required_argument, nullptr, kAcceptOption},
    {"strict", no_argument, nullptr, kStrictOption},
    {"recursive", no_argument, nullptr, 'r'},
    {"suggest", optional_argument, nullptr, 's'},
    {"column-unit", required_argument, nullptr, kColumnUnitOption},
    {"include", required_argument, nullptr, kIncludeOption},
    {"exclude", required_argument, nullptr, kExcludeOption},
    {"exclude-dir", required_argument, nullptr, kExcludeDirOption},
    {"mode", required_argument, nullptr, kModeOption},
    {"no-ignore", no_argument, nullptr, kNoIgnoreOption},
    {"no-config", no_argument, nullptr, kNoConfigOption},
    {"interactive", no_argument, nullptr, kInteractiveOption},
    {"backup", no_argument, nullptr, kBackupOption},
    {nullptr, 0, nullptr, 0},
};

// The count of --suggest=N or -sN: 1 to kMostSuggestions in decimal, or 0
// for anything else.
int suggestion_count(const char* text) {
  int n = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    n = n * 10 + (*p - '0');
    // Testing after each digit keeps n at 20 or less before the next multiplication, so a long
    // number cannot overflow: "100000000000" stops at its third digit, with n at 100. An empty
    // text falls through the loop and gives 0 as well.
    if (n > kMostSuggestions) return 0;
  }
  return n;
}

// The comparison is exact, case included, and an empty name is unknown, so "--mode=" is refused.
bool known_mode(std::string_view name) {
  for (const std::string_view mode : kModeNames) {
    if (name == mode) return true;
  }
  return false;
}

}  // namespace

bool parse_list_options(int argc, char** argv, const char** files,
                        NameGlob* globs, ListOptions* options,
                        OptionError* error) {
  // Just the counts and the array pointers are reset here. The other fields keep what the caller
  // left in them until an option sets them, and version_line counts on from its old value.
  options->files = files;
  options->file_count = 0;
  options->accept_count = 0;
  options->globs = globs;
  options->glob_count = 0;
  // The lists are put from the array's end backwards, and turned round at
  // the end; the files and the lists are at most argc - 1 names together.
  const char** lists_end = files + argc;
  // The leading "-" has getopt hand over each file name in its place, as code 1, whatever
  // POSIXLY_CORRECT says. "s" has no colon, so "-s5" is -s followed by an unknown letter 5.
  CommandLine line(argc, argv, "-:wuhrsialvmBCSd:p:", kLongOptions);
  for (int c; (c = line.next()) != -1;) {
    switch (c) {
      case 1:
        files[options->file_count++] = line.value();
        break;
      // --dict and -d set both fields together, so the last of them given decides the name and
      // also how it is looked up.
      case kDictOption:
        options->dict = line.value();
        options->dict_by_name = false;
        break;
      // With argc 4, "a --accept=x b" puts a in files[0], x in files[3] and b in files[1]. Each
      // name uses up at least one argument, so the two ends cannot meet.
      case kAcceptOption:
        *(lists_end - ++options->accept_count) = line.value();
        break;
      case kStrictOption:
        options->strict = true;
        break;
      case 'r':
        options->recursive = true;
        break;
      case 'w':
        options->words = true;
        break;
      case 'u':
        options->unique = true;
        break;
      case 'h':
        options->help = true;
        break;
      case kVersionOption:
        options->version = true;
        break;
      case 's':
        options->suggest = kDefaultSuggestions;
        if (line.value() != nullptr) {
          options->suggest = suggestion_count(line.value());
          // 0 means no suggestions in the options, so here it can only stand for a bad count, and
          // "--suggest=0" is an error too.
          if (options->suggest == 0) {
            error->kind = OptionError::kBadCount;
            error->text = line.value();
            return false;
          }
        }
        break;
      case kColumnUnitOption: {
        const std::string_view unit = line.value();
        if (unit == "byte") {
          options->byte_columns = true;
        } else if (unit == "gnu") {
          options->byte_columns = false;
        } else {
          error->kind = OptionError::kBadColumnUnit;
          error->text = unit;
          return false;
        }
        break;
      }
      case kIncludeOption:
      case kExcludeOption:
      case kExcludeDirOption: {
        const std::string_view glob = line.value();
        if (glob.empty()) {
          error->kind = OptionError::kEmptyGlob;
          error->text = line.option_name();
          return false;
        }
        // One option adds at most one pattern, which keeps the count below argc. The order matters
        // to mode_for_name, where a later pattern wins.
        globs[options->glob_count++] = {c == kIncludeOption ? NameGlob::kInclude
                                        : c == kExcludeOption
                                            ? NameGlob::kExclude
                                            : NameGlob::kExcludeDir,
                                        glob,
                                        {}};
        break;
      }
      case kModeOption: {
        // MODE alone, or MODE:GLOB for the files that GLOB matches.
        const std::string_view value = line.value();
        // Only the first colon divides: "markdown:*.txt" has it at 8, so the pattern starts at 9
        // and may hold colons itself. Without one, substr takes the whole value as the mode.
        const std::size_t colon = value.find(':');
        const std::string_view mode = value.substr(0, colon);
        if (!known_mode(mode)) {
          error->kind = OptionError::kBadMode;
          error->text = value;
          return false;
        }
        if (colon == std::string_view::npos) {
          options->mode = mode;
        } else if (colon + 1 == value.size()) {
          error->kind = OptionError::kEmptyGlob;
          error->text = line.option_name();
          return false;
        } else {
          globs[options->glob_count++] = {NameGlob::kMode,
                                          view_from(value, colon + 1), mode};
        }
        break;
      }
      case kNoIgnoreOption:
        options->no_ignore = true;
        break;
      case kNoConfigOption:
        options->no_config = true;
        break;
      case 'i':
      case kInteractiveOption:
        options->interactive = true;
        break;
      case kBackupOption:
        options->backup = true;
        break;
      case 'a':
        options->pipe = true;
        break;
      case 'l':
        options->list_words = true;
        break;
      case 'v':
        ++options->version_line;
        break;
      case 'd':
        options->dict = line.value();
        options->dict_by_name = true;
        break;
      case 'p':
        options->personal = line.value();
        break;
      case 'm':
      case 'B':
      case 'C':
      case 'S':
        // ispell's options for affixes, run-together words and the order
        // of suggestions, which ispell.el passes: they change nothing here.
        break;
      default:
        switch (line.problem()) {
          case CommandLine::kUnknownLetter:
            error->kind = OptionError::kInvalid;
            error->letter = static_cast<char>(line.problem_value());
            break;
          case CommandLine::kUnknownName:
          // A code that no case handles, with no problem told, still gets a kind, so a false
          // return does not leave kNone.
          case CommandLine::kNoProblem:
            error->kind = OptionError::kUnrecognized;
            error->text = line.argument();
            break;
          case CommandLine::kNeedsArgument:
            error->kind = OptionError::kNeedsArgument;
            error->text = line.option_name();
            break;
          case CommandLine::kTakesNoArgument:
            error->kind = OptionError::kTakesNoArgument;
            error->text = line.option_name();
            break;
        }
        return false;
    }
  }
  options->accept_lists = lists_end - options->accept_count;
  // After --accept=1, 2 and 3 the slots hold 3, 2, 1, and this restores the order given. Without
  // lists the range is empty. An error returns earlier, with accept_lists not set.
  std::reverse(options->accept_lists, lists_end);
  return true;
}

bool name_matches(std::string_view glob, std::string_view path) {
  if (glob.find('/') == std::string_view::npos) {
    // In a path without "/", rfind gives npos, and adding 1 wraps to 0, so the whole path is the
    // last name.
    return glob_match(glob, view_from(path, path.rfind('/') + 1));
  }
  for (std::size_t start = 0;;) {
    if (glob_match(glob, view_from(path, start))) return true;
    const std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

std::string_view mode_for_name(const ListOptions& options,
                               std::string_view path) {
  // Going backwards makes the last matching pattern win. Patterns of the other kinds share the
  // array and are passed over.
  for (int i = options.glob_count; i-- > 0;) {
    const NameGlob& glob = options.globs[i];
    if (glob.kind == NameGlob::kMode && name_matches(glob.glob, path)) {
      return glob.mode;
    }
  }
  return {};
}
