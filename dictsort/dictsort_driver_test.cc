#include "dictsort/dictsort_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
  bool ok;
  DictsortOptions options;  // its files point into argv, gone after parse()
  std::string files;        // the file names, each in brackets
  std::string error_argument;
  char error_letter = '\0';
};

Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "dictsort");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p;
  UsageError error;
  p.ok = parse_options(static_cast<int>(args.size()), argv.data(), &p.options,
                       &error);
  for (int i = 0; i < p.options.file_count; ++i) {
    p.files += std::string("[") + p.options.files[i] + "]";
  }
  if (error.argument != nullptr) p.error_argument = error.argument;
  p.error_letter = error.letter;
  // The program's name stays in argv[0].
  EXPECT_EQ("dictsort", std::string(argv[0]));
  return p;
}

TEST(ParseOptionsTest, OptionsAndFiles) {
  struct Case {
    std::vector<std::string> args;
    bool unique, check, help, version;
    std::string files;
  };
  const Case cases[] = {
      {{}, false, false, false, false, ""},
      {{"words"}, false, false, false, false, "[words]"},
      {{"-u", "a", "--check", "b"}, true, true, false, false, "[a][b]"},
      {{"--unique"}, true, false, false, false, ""},
      {{"-c"}, false, true, false, false, ""},
      {{"-uc"}, true, true, false, false, ""},
      {{"-cu", "-"}, true, true, false, false, "[-]"},
      {{"--help", "x"}, false, false, true, false, "[x]"},
      {{"-h"}, false, false, true, false, ""},
      {{"a", "-uh"}, true, false, true, false, "[a]"},
      {{"--version"}, false, false, false, true, ""},
      {{"--", "-u", "--check", "-"},
       false,
       false,
       false,
       false,
       "[-u][--check][-]"},
      {{"a", "--", "--"}, false, false, false, false, "[a][--]"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    ASSERT_TRUE(p.ok) << args << p.error_argument;
    EXPECT_EQ(c.unique, p.options.unique) << args;
    EXPECT_EQ(c.check, p.options.check) << args;
    EXPECT_EQ(c.help, p.options.help) << args;
    EXPECT_EQ(c.version, p.options.version) << args;
    EXPECT_EQ(c.files, p.files) << args;
  }
}

TEST(ParseOptionsTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string argument;  // the argument that holds the unknown option
    char letter;           // the unknown short option; '\0' for a long one
  };
  const Case cases[] = {
      {{"-x"}, "-x", 'x'},
      {{"-ux"}, "-ux", 'x'},
      {{"a", "-cu", "-uxc"}, "-uxc", 'x'},
      {{"a", "--uniq"}, "--uniq", '\0'},
      {{"--unique=yes"}, "--unique=yes", '\0'},
      {{"--sort"}, "--sort", '\0'},
      // Long options are named in full.
      {{"--c"}, "--c", '\0'},
      {{"--uni=x"}, "--uni=x", '\0'},
      {{"---"}, "---", '\0'},
      {{"--h"}, "--h", '\0'},
      {{"-H"}, "-H", 'H'},
      // Letters that mean something to the option reader itself.
      {{"-u:"}, "-u:", ':'},
      {{"-?"}, "-?", '?'},
      {{"-W", "x"}, "-W", 'W'},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_FALSE(p.ok) << c.argument;
    EXPECT_EQ(c.argument, p.error_argument);
    EXPECT_EQ(c.letter, p.error_letter) << c.argument;
  }
}

// The options are read where they stand, also when the environment asks
// for options before the first file name only.
TEST(ParseOptionsTest, OptionsAfterFilesUnderPosixlyCorrect) {
  ASSERT_EQ(0, setenv("POSIXLY_CORRECT", "1", 1));
  const Parsed p = parse({"a", "-u", "b", "--check"});
  unsetenv("POSIXLY_CORRECT");
  ASSERT_TRUE(p.ok) << p.error_argument;
  EXPECT_TRUE(p.options.unique);
  EXPECT_TRUE(p.options.check);
  EXPECT_EQ("[a][b]", p.files);
}

}  // namespace
