#include "dictsort_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
  bool ok;
  std::string error;
  DictsortOptions options;
};

Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "dictsort");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p;
  p.ok = parse_options(static_cast<int>(args.size()), argv.data(), &p.options,
                       &p.error);
  return p;
}

std::string files_of(const DictsortOptions& o) {
  std::string s;
  for (const std::string& f : o.files) s += "[" + f + "]";
  return s;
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
    ASSERT_TRUE(p.ok) << args << p.error;
    EXPECT_EQ(c.unique, p.options.unique) << args;
    EXPECT_EQ(c.check, p.options.check) << args;
    EXPECT_EQ(c.help, p.options.help) << args;
    EXPECT_EQ(c.version, p.options.version) << args;
    EXPECT_EQ(c.files, files_of(p.options)) << args;
  }
}

TEST(ParseOptionsTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"-x"}, "invalid option -- 'x'"},
      {{"-ux"}, "invalid option -- 'x'"},
      {{"a", "--uniq"}, "unrecognized option '--uniq'"},
      {{"--unique=yes"}, "unrecognized option '--unique=yes'"},
      {{"--sort"}, "unrecognized option '--sort'"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    EXPECT_EQ(c.error, p.error);
  }
}

}  // namespace
