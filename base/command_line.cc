#include "base/command_line.h"

#include "base/view_parts.h"

namespace {

// Whether the long argument `arg` ("--NAME" or "--NAME=VALUE") spells out
// the name of the long option of value `value` in full.
bool names_in_full(std::string_view arg, int value, const option* options) {
  const std::string_view body = view_from(arg, 2);
  for (const option* o = options; o->name != nullptr; ++o) {
    if (o->val == value) return view_part(body, 0, body.find('=')) == o->name;
  }
  return false;
}

}  // namespace

CommandLine::CommandLine(int argc, char** argv, const char* short_options,
                         const option* long_options)
    : argc_(argc),
      argv_(argv),
      short_options_(short_options),
      long_options_(long_options) {
  // optind 0 starts a fresh scan.
  opterr = 0;
  optind = 0;
}

int CommandLine::next() {
  problem_ = kNoProblem;
  problem_value_ = 0;
  if (options_ended_) {
    // The names after "--".
    if (optind >= argc_) return -1;
    argument_ = value_ = argv_[optind++];
    long_ = false;
    return 1;
  }
  // The argument that the next item comes from: getopt_long moves optind
  // past it only once all of it is read.
  const int at = optind > 0 ? optind : 1;
  argument_ = at < argc_ ? argv_[at] : "";
  const int c =
      getopt_long(argc_, argv_, short_options_, long_options_, nullptr);
  value_ = optarg;
  if (c == -1) {
    options_ended_ = true;
    return next();
  }
  long_ = c != 1 && argument_.size() > 2 && view_part(argument_, 0, 2) == "--";
  if (c == '?' || c == ':') {
    problem_value_ = optopt;
    problem_ = c == ':'              ? kNeedsArgument
               : !long_              ? kUnknownLetter
               : problem_value_ == 0 ? kUnknownName
                                     : kTakesNoArgument;
  }
  letter_option_[1] =
      static_cast<char>(problem_ != kNoProblem ? problem_value_ : c);
  if (long_) {
    const int value = problem_value_ != 0 ? problem_value_ : c;
    if (value != '?' && !names_in_full(argument_, value, long_options_)) {
      problem_ = kUnknownName;
      problem_value_ = 0;
      return '?';
    }
  }
  return c;
}

std::string_view CommandLine::option_name() const {
  if (long_) return view_part(argument_, 0, argument_.find('='));
  return {letter_option_, 2};
}
