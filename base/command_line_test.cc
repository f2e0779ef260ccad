#include "base/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

constexpr int kCount = 256;
const option kLongOptions[] = {{"words", no_argument, nullptr, 'w'},
                               {"dict", required_argument, nullptr, 'd'},
                               {"count", required_argument, nullptr, kCount},
                               {nullptr, 0, nullptr, 0}};

// The problems, as items name them.
const char* const kProblems[] = {" none ", " letter ", " name ", " needs ",
                                 " refused "};

// The items of a command line, one string each: "name=VALUE", "-x" for
// the option x (with "=VALUE" when it has one), "count=VALUE" for
// --count, "?x" or ":x" for a problem with the option x ("?" alone for a
// long option not known by its whole name) followed by the problem and
// the option as a message names it, each with the argument it came from
// in brackets.
std::vector<std::string> items(std::vector<std::string> args) {
  args.insert(args.begin(), "program");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  CommandLine line(static_cast<int>(args.size()), argv.data(),
                   "-:wud:", kLongOptions);
  std::vector<std::string> found;
  for (int c; (c = line.next()) != -1;) {
    std::string item;
    if (c == 1) {
      item.append("name=").append(line.value());
    } else if (c == '?' || c == ':') {
      item.push_back(static_cast<char>(c));
      if (line.problem_value() == kCount) {
        item.append("count");
      } else if (line.problem_value() != 0) {
        item.push_back(static_cast<char>(line.problem_value()));
      }
      item.append(kProblems[line.problem()]).append(line.option_name());
    } else {
      if (c == kCount) {
        item.append("count");
      } else {
        item.push_back('-');
        item.push_back(static_cast<char>(c));
      }
      if (line.value() != nullptr) item.append("=").append(line.value());
    }
    item.append(" [").append(line.argument()).append("]");
    found.push_back(item);
  }
  return found;
}

// Options grouped and apart, names among them in their place, "--" and
// "-", arguments attached and separate, and each kind of problem; alike
// whether POSIXLY_CORRECT is set or not.
TEST(CommandLineTest, ItemsInTheirPlace) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {{}, {}},
      {{"a", "-w", "b"}, {"name=a [a]", "-w [-w]", "name=b [b]"}},
      {{"-wu", "x"}, {"-w [-wu]", "-u [-wu]", "name=x [x]"}},
      {{"-dfile", "-d", "other"}, {"-d=file [-dfile]", "-d=other [-d]"}},
      {{"--dict=a", "--dict", "b", "--words"},
       {"-d=a [--dict=a]", "-d=b [--dict]", "-w [--words]"}},
      {{"--count=3", "t"}, {"count=3 [--count=3]", "name=t [t]"}},
      {{"-", "--", "-w", "--dict=x"},
       {"name=- [-]", "name=-w [-w]", "name=--dict=x [--dict=x]"}},
      {{"-w", "--", "--"}, {"-w [-w]", "name=-- [--]"}},
      // Problems: an unknown letter, a missing argument, a long option by
      // a part of its name, an argument to one that takes none.
      {{"-x", "a"}, {"?x letter -x [-x]", "name=a [a]"}},
      {{"-wx"}, {"-w [-wx]", "?x letter -x [-wx]"}},
      {{"-d"}, {":d needs -d [-d]"}},
      {{"-wd"}, {"-w [-wd]", ":d needs -d [-wd]"}},
      {{"--dict"}, {":d needs --dict [--dict]"}},
      {{"--count"}, {":count needs --count [--count]"}},
      {{"--wor"}, {"? name --wor [--wor]"}},
      {{"--di=x"}, {"? name --di [--di=x]"}},
      {{"--wordsx"}, {"? name --wordsx [--wordsx]"}},
      {{"--words=yes"}, {"?w refused --words [--words=yes]"}},
      {{"--what=yes", "-w"}, {"? name --what [--what=yes]", "-w [-w]"}},
  };
  for (const bool posix : {false, true}) {
    if (posix) {
      setenv("POSIXLY_CORRECT", "1", 1);
    } else {
      unsetenv("POSIXLY_CORRECT");
    }
    for (const Case& c : cases) {
      std::string line;
      for (const std::string& a : c.args) line += a + " ";
      EXPECT_EQ(c.items, items(c.args))
          << line << (posix ? "(POSIXLY_CORRECT)" : "");
    }
  }
  unsetenv("POSIXLY_CORRECT");
}

}  // namespace
