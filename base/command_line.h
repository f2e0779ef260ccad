// The command line of the checker's programs, read by getopt_long in the
// usual GNU style: short options grouped ("-wu"), options and file names
// in any order, "--" ending the options, "-" naming standard input. Two
// things differ from getopt_long's defaults: the names come back in their
// place among the options, whatever POSIXLY_CORRECT says, and a long option
// is known by its whole name only (getopt_long also takes "--wor" for
// "--words").
#ifndef BASE_COMMAND_LINE_H_
#define BASE_COMMAND_LINE_H_

#include <getopt.h>

#include <string_view>

// The values of the long options that no letter stands for begin here,
// above every byte, so that no letter is one of them. A long option that a
// letter stands for has the letter as its value, so that both come back
// alike.
inline constexpr int kFirstLongOption = 256;

class CommandLine {
 public:
  // Reads argv[1..argc-1]. `short_options` is getopt_long's string for the
  // letters after a "-", which hands every name over in its place (and
  // then a ':' to tell a missing argument apart as ':'); `long_options`
  // ends with a zeroed entry, and its values are not letters. getopt_long
  // prints nothing.
  // REQUIRES: short_options begins with "-".
  CommandLine(int argc, char** argv, const char* short_options,
              const option* long_options);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // What is wrong with an option for which next() gave '?' or ':'.
  enum Problem {
    kNoProblem,
    kUnknownLetter,    // a letter that is no option
    kUnknownName,      // a long option not known by its whole name
    kNeedsArgument,    // an option that lacks its argument
    kTakesNoArgument,  // a long option given "=VALUE" that takes none
  };

  // The next item: -1 at the end; 1 for a file name (value()); otherwise
  // what getopt_long gives: the option's letter or value (value() its
  // argument), '?' for an unknown option or one given an argument that it
  // does not take, ':' for one that lacks its argument; problem() tells
  // which.
  int next();
  // The argument that the last item came from ("-wx", "--dict=d").
  std::string_view argument() const { return argument_; }
  char* value() const { return value_; }
  Problem problem() const { return problem_; }
  // With a problem: the letter or the long option's value, 0 for a long
  // option that is not known by its whole name.
  int problem_value() const { return problem_value_; }
  // The option of the last item, or of its problem, as a message names
  // it: "-d" for a letter, a long option as given up to any '='
  // ("--exclude" of "--exclude=").
  std::string_view option_name() const;

 private:
  int argc_;
  char** argv_;
  const char* short_options_;
  const option* long_options_;
  bool options_ended_ = false;
  std::string_view argument_;
  char* value_ = nullptr;
  Problem problem_ = kNoProblem;
  int problem_value_ = 0;
  bool long_ = false;  // the last item came from a long option
  char letter_option_[3] = {'-', '\0', '\0'};
};

#endif  // BASE_COMMAND_LINE_H_
