/*
 * Checks the option reader mainly by flattening its outcome into one line of text, either the
 * settings or the error, and comparing that with a table of argument lists. A second test runs the
 * same helper with POSIXLY_CORRECT set, to show that the order of options and files stays free.
 * The last one calls the reader directly, because it needs the filled options themselves to ask
 * for the modes of paths.
 */
#include "spellcheck_list/list_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// The options of a command line, written as one string for comparison:
// the flags set, the dictionary (or "(search)" when none is named), the
// lists of accepted words and the files in order, or the error.
std::string parse(std::vector<std::string> args) {
  // The reader starts at argv[1], so a program name has to fill the first place. It goes in before
  // the pointers below are taken, since inserting moves the strings.
  args.insert(args.begin(), "spellcheck-list");
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change or go away while the
  // options or the error are in use.
  for (std::string& a : args) argv.push_back(a.data());
  // argv ends in a null pointer, as main's does. It is not counted, which is why argc comes from
  // args and not from this vector.
  argv.push_back(nullptr);
  // Both arrays get exactly argc entries, the least the reader asks for, so the table also tries
  // the tightest room allowed.
  std::vector<const char*> files(args.size());
  std::vector<NameGlob> globs(args.size());
  ListOptions options;
  OptionError error;
  const int argc = static_cast<int>(args.size());
  if (!parse_list_options(argc, argv.data(), files.data(), globs.data(),
                          &options, &error)) {
    // Every kind returns a text of its own, built as a std::string while args still holds the
    // characters that error.text views.
    switch (error.kind) {
      case OptionError::kInvalid:
        return std::string("invalid ") + error.letter;
      case OptionError::kUnrecognized:
        return "unrecognized " + std::string(error.text);
      case OptionError::kNeedsArgument:
        return "needs argument " + std::string(error.text);
      case OptionError::kTakesNoArgument:
        return "no argument " + std::string(error.text);
      case OptionError::kBadCount:
        return "bad count " + std::string(error.text);
      case OptionError::kBadColumnUnit:
        return "bad column unit " + std::string(error.text);
      case OptionError::kBadMode:
        return "bad mode " + std::string(error.text);
      case OptionError::kEmptyGlob:
        return "empty glob " + std::string(error.text);
      // A failure that sets no kind gets a text that no row expects, so it shows as a mismatch.
      case OptionError::kNone:
        return "error without a kind";
    }
  }
  std::string out;
  // The letters come out in the order of these lines, not of the command line: "-uw" gives "wu".
  // Some differ from the options' own letters: "s" is --strict, "v" is --version, and "k" is
  // --backup.
  if (options.words) out += "w";
  if (options.unique) out += "u";
  if (options.help) out += "h";
  if (options.version) out += "v";
  if (options.strict) out += "s";
  if (options.recursive) out += "r";
  if (options.pipe) out += "a";
  if (options.list_words) out += "l";
  if (options.byte_columns) out += "b";
  if (options.no_ignore) out += "I";
  if (options.no_config) out += "C";
  if (options.interactive) out += "i";
  if (options.backup) out += "k";
  // The count of -v is written as a number, so "-vv" gives "2" and cannot be confused with the "v"
  // of --version.
  if (options.version_line > 0) out += std::to_string(options.version_line);
  if (options.suggest > 0) out += " suggest=" + std::to_string(options.suggest);
  // The dictionary is written in every result, with a space before it, so a row without flags
  // expects a text that starts with a space.
  out += options.dict_by_name ? " dict-name=" : " dict=";
  // A null pointer and an empty name must stay distinct: no --dict gives "(search)", while
  // "--dict=" gives nothing after the equals sign.
  out += options.dict != nullptr ? options.dict : "(search)";
  if (options.personal != nullptr) {
    out += " personal=";
    out += options.personal;
  }
  // Lists are written apart from the files, so a name put at the wrong end of the shared array, or
  // lists left in reverse, would change the text.
  for (int i = 0; i < options.accept_count; ++i) {
    out += " accept=";
    out += options.accept_lists[i];
  }
  // The mode for all files comes before the patterns wherever it was given: "--mode=markdown:*.txt
  // --mode=tex" gives "mode=tex mode=markdown:*.txt".
  if (!options.mode.empty()) out += " mode=" + std::string(options.mode);
  for (int i = 0; i < options.glob_count; ++i) {
    const NameGlob& glob = options.globs[i];
    // The names are indexed by NameGlob::Kind, so they must keep the order of its enumerators and
    // grow with them.
    const char* kinds[] = {"include", "exclude", "exclude-dir", "mode"};
    out += " ";
    out += kinds[glob.kind];
    out += "=";
    if (glob.kind == NameGlob::kMode) out += std::string(glob.mode) + ":";
    out += glob.glob;
  }
  for (int i = 0; i < options.file_count; ++i) {
    out += " ";
    out += options.files[i];
  }
  return out;
}

// Rows pair a command line, without the program name, with the text that parse makes of it. A new
// option needs a line in parse too, or its rows cannot tell whether it was set.
TEST(ListOptionsTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {{}, " dict=(search)"},
      {{"a", "b"}, " dict=(search) a b"},
      {{"-w"}, "w dict=(search)"},
      {{"--words"}, "w dict=(search)"},
      {{"-u"}, "u dict=(search)"},
      {{"--unique"}, "u dict=(search)"},
      {{"-wu"}, "wu dict=(search)"},
      {{"-uw", "x"}, "wu dict=(search) x"},
      {{"-h"}, "h dict=(search)"},
      {{"--help"}, "h dict=(search)"},
      {{"--version"}, "v dict=(search)"},
      // Options anywhere among the files.
      {{"a", "-w", "b", "--unique", "c"}, "wu dict=(search) a b c"},
      {{"--dict=words.txt", "a"}, " dict=words.txt a"},
      {{"a", "--dict", "words.txt", "b"}, " dict=words.txt a b"},
      {{"--dict=", "a"}, " dict= a"},
      {{"--dict=a=b"}, " dict=a=b"},
      {{"--dict=one", "--dict=two"}, " dict=two"},
      {{"--strict", "-r", "a"}, "sr dict=(search) a"},
      {{"--recursive", "-wr"}, "wr dict=(search)"},
      // --accept may be repeated; the lists stay in order, beside the files.
      {{"a", "--accept=x", "b", "--accept", "y", "--accept=", "c"},
       " dict=(search) accept=x accept=y accept= a b c"},
      {{"--accept=only"}, " dict=(search) accept=only"},
      {{"--accept=1", "--accept=2", "--accept=3", "--accept=4"},
       " dict=(search) accept=1 accept=2 accept=3 accept=4"},
      // "-" is standard input; "--" ends the options.
      {{"-", "a"}, " dict=(search) - a"},
      {{"--", "-w", "--dict=x", "-"}, " dict=(search) -w --dict=x -"},
      {{"-w", "--", "--"}, "w dict=(search) --"},
      {{"--dict", "--", "a"}, " dict=-- a"},
      // Errors.
      {{"-x"}, "invalid x"},
      {{"-wx"}, "invalid x"},
      {{"-W"}, "invalid W"},
      {{"--word"}, "unrecognized --word"},
      {{"--wordsx"}, "unrecognized --wordsx"},
      {{"--Words"}, "unrecognized --Words"},
      {{"--dictionary=x"}, "unrecognized --dictionary=x"},
      {{"---"}, "unrecognized ---"},
      {{"a", "--dict"}, "needs argument --dict"},
      {{"--accept"}, "needs argument --accept"},
      {{"--strict=yes"}, "no argument --strict"},
      {{"--recursive=1"}, "no argument --recursive"},
      {{"-R"}, "invalid R"},
      {{"--words=yes"}, "no argument --words"},
      {{"--help="}, "no argument --help"},
      {{"--version=1"}, "no argument --version"},
      // A long option named in full only, with or without its argument.
      {{"--wor=x"}, "unrecognized --wor=x"},
      {{"--d"}, "unrecognized --d"},
      {{"--d=x", "a"}, "unrecognized --d=x"},
      {{"--dic", "x"}, "unrecognized --dic"},
      {{"--vers"}, "unrecognized --vers"},
      // --suggest, with a count of 1 to 20 or without one.
      {{"--suggest", "a"}, " suggest=5 dict=(search) a"},
      {{"-s"}, " suggest=5 dict=(search)"},
      {{"-ws"}, "w suggest=5 dict=(search)"},
      {{"--suggest=1"}, " suggest=1 dict=(search)"},
      {{"--suggest=20", "-u"}, "u suggest=20 dict=(search)"},
      {{"-su"}, "u suggest=5 dict=(search)"},
      {{"--suggest=07"}, " suggest=7 dict=(search)"},
      {{"--suggest", "3"}, " suggest=5 dict=(search) 3"},
      {{"--column-unit=byte"}, "b dict=(search)"},
      {{"--column-unit", "byte", "--column-unit=gnu"}, " dict=(search)"},
      {{"--column-unit=bytes"}, "bad column unit bytes"},
      {{"--column-unit"}, "needs argument --column-unit"},
      {{"--suggest=0"}, "bad count 0"},
      {{"--suggest=21"}, "bad count 21"},
      {{"--suggest=100000000000"}, "bad count 100000000000"},
      {{"--suggest="}, "bad count "},
      {{"--suggest=-1"}, "bad count -1"},
      {{"--suggest=5x"}, "bad count 5x"},
      {{"-s5"}, "invalid 5"},
      {{"--sugg"}, "unrecognized --sugg"},
      // The options that ispell.el and flyspell pass.
      {{"-a", "-m", "-B"}, "a dict=(search)"},
      {{"-a", "-d", "en_US", "-p", "/h/.words"},
       "a dict-name=en_US personal=/h/.words"},
      {{"-l", "-dwords", "-C", "-S"}, "l dict-name=words"},
      {{"-v"}, "1 dict=(search)"},
      {{"-vv"}, "2 dict=(search)"},
      {{"-v", "-av"}, "a2 dict=(search)"},
      {{"--dict=a", "-d", "b"}, " dict-name=b"},
      {{"-d", "b", "--dict=a"}, " dict=a"},
      {{"-a", "-d"}, "needs argument -d"},
      {{"-ap"}, "needs argument -p"},
      // Letters that mean something to the option reader itself.
      {{"-:"}, "invalid :"},
      {{"-?"}, "invalid ?"},
      {{"-w:"}, "invalid :"},
      // What a walk leaves out, and the modes of names.
      {{"--exclude=*.lock", "--include=*.md", "--exclude-dir", "vendor", "d"},
       " dict=(search) exclude=*.lock include=*.md exclude-dir=vendor d"},
      {{"--no-ignore", "--no-config"}, "IC dict=(search)"},
      {{"--exclude="}, "empty glob --exclude"},
      {{"--exclude"}, "needs argument --exclude"},
      {{"--no-ignore=x"}, "no argument --no-ignore"},
      {{"--mode=markdown:*.txt", "--mode=tex"},
       " dict=(search) mode=tex mode=markdown:*.txt"},
      {{"--mode=prose"}, "bad mode prose"},
      {{"--mode=prose:*.txt"}, "bad mode prose:*.txt"},
      {{"--mode=text:"}, "empty glob --mode"},
      // The interactive check.
      {{"-i", "f"}, "i dict=(search) f"},
      {{"--interactive", "--backup", "f", "g"}, "ik dict=(search) f g"},
      {{"-wi"}, "wi dict=(search)"},
      {{"--backup=x"}, "no argument --backup"},
      {{"--inter"}, "unrecognized --inter"},
  };
  for (const Case& c : cases) {
    std::string line;
    // The brackets show where each argument begins and ends in a failure's message, so an empty
    // one appears as "[]".
    for (const std::string& a : c.args) line += " [" + a + "]";
    EXPECT_EQ(c.expected, parse(c.args)) << line;
  }
}

// The options are read where they stand, also when the environment asks
// for options before the first file name only.
TEST(ListOptionsTest, OptionsAfterFilesUnderPosixlyCorrect) {
  // The assertion stops the test if the variable cannot be set, since the result would then prove
  // nothing about it. The last argument replaces a value that is already there.
  ASSERT_EQ(0, setenv("POSIXLY_CORRECT", "1", 1));
  // The result is kept so that the variable is removed before the comparison and does not reach
  // later tests. getopt's usual rule under it would stop at "a" and leave "-w" and "--dict=d" as
  // file names.
  const std::string result = parse({"a", "-w", "b", "--dict=d"});
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ("w dict=d a b", result);
}

TEST(ListOptionsTest, ModeForName) {
  // The program name is written out here, as parse is not used. The general pattern stands first
  // on purpose: the narrower ones after it must win where both match.
  std::vector<std::string> args = {"spellcheck-list", "--mode=markdown:*.txt",
                                   "--mode=text:docs/*.txt",
                                   "--mode=code:build/**"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<const char*> files(args.size());
  std::vector<NameGlob> globs(args.size());
  ListOptions options;
  OptionError error;
  // The loop below relies on filled options, so a failed read ends the test here.
  ASSERT_TRUE(parse_list_options(static_cast<int>(args.size()), argv.data(),
                                 files.data(), globs.data(), &options, &error));
  struct Case {
    const char* path;
    const char* mode;
  };
  const Case cases[] = {
      {"notes.txt", "markdown"},
      {"a/b/notes.txt", "markdown"},    // the last name, at any depth
      {"docs/notes.txt", "text"},       // the last pattern that matches
      {"x/docs/notes.txt", "text"},     // an end of the path after a `/`
      {"xdocs/notes.txt", "markdown"},  // not in the middle of a name
      {"build/gen/x.c", "code"},
      {"notes.md", ""},
  };
  for (const Case& c : cases) {
    // One side is a string_view, so the characters are compared and not the pointers. An empty
    // mode means that no pattern matched.
    EXPECT_EQ(c.mode, mode_for_name(options, c.path)) << c.path;
  }
}

}  // namespace
