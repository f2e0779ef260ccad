/*
 * Checks the choice of a reading mode through tables of inputs and expected results, both put into
 * a short text form so that a failure prints something readable. The three tests follow the order
 * in which the choice is built up: the file name alone, the "#!" line and its rank below the name,
 * then a forced mode on top of both. An empty expected string stands for a lookup that returns
 * false.
 */
#include "spellcheck_list/file_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives "markdown" for a mode without a syntax and "code/5" for shell code, the number being the
// place of kShell in CodeSyntax counted from 0. The syntax is shown for code alone, as it tells
// nothing about the other modes.
std::string shown(ReadingMode mode) {
  std::string out(mode_name(mode.mode));
  if (mode.mode == FileMode::kCode) {
    out += '/';
    out += std::to_string(static_cast<int>(mode.syntax));
  }
  return out;
}

// Has to build the same form as shown() does for code, since the two strings are compared. The
// number is taken from the enum, so reordering CodeSyntax does not break the tables.
std::string code(CodeSyntax syntax) {
  std::string out = "code/";
  out += std::to_string(static_cast<int>(syntax));
  return out;
}

TEST(FileModeTest, ModeOfTheFileName) {
  struct Case {
    std::string path;
    std::string mode;  // "" when the name tells none
  };
  // Several rows pin the order of the steps: "spellcheck-list.1.in" loses ".in" before its
  // extension "1" is looked up, and "CMakeLists.txt" is matched whole before "txt" could make it
  // text.
  const Case cases[] = {
      {"README.md", "markdown"},
      {"docs/guide.MARKDOWN", "markdown"},
      {"paper.tex", "tex"},
      {"a/b/index.html", "html"},
      {"icon.svg", "html"},
      {"pom.xml", "html"},
      {"spellcheck.1", "roff"},
      {"spellcheck-list.1.in", "roff"},
      {"main.cc", code(CodeSyntax::kCLike)},
      {"lib.rs", code(CodeSyntax::kRust)},
      {"app.tsx", code(CodeSyntax::kCLike)},
      {"style.css", code(CodeSyntax::kCss)},
      {"setup.py", code(CodeSyntax::kPython)},
      {"run.sh", code(CodeSyntax::kShell)},
      {"config.yml", code(CodeSyntax::kHash)},
      {"query.sql", code(CodeSyntax::kDashDash)},
      {"init.lua", code(CodeSyntax::kLua)},
      {"Main.hs", code(CodeSyntax::kHaskell)},
      {"init.el", code(CodeSyntax::kLisp)},
      {"setup.cfg", code(CodeSyntax::kIni)},
      {"package.json", code(CodeSyntax::kJson)},
      // Well-known names, whole or before a dot, and what ".in" makes.
      {"Makefile", code(CodeSyntax::kHash)},
      {"src/Makefile.am", code(CodeSyntax::kHash)},
      {"Makefile.in", code(CodeSyntax::kHash)},
      {"CMakeLists.txt", code(CodeSyntax::kHash)},
      {"Dockerfile", code(CodeSyntax::kHash)},
      {"Dockerfile.dev", code(CodeSyntax::kHash)},
      {"config.h.in", code(CodeSyntax::kCLike)},
      {"notes.txt", "text"},
      // Nothing to tell.
      {"LICENSE", ""},
      {"archive.tar", ""},
      {".hidden", ""},
      {"trailing.", ""},
      {"", ""},
      {"dir.md/file", ""},
  };
  for (const Case& c : cases) {
    ReadingMode mode;
    const bool told = mode_of_name(c.path, &mode);
    // shown() is called only when a mode was told; otherwise `mode` still holds its defaults and
    // would read as "text", hiding the difference between text and no answer.
    EXPECT_EQ(c.mode, told ? shown(mode) : "") << c.path;
  }
}

TEST(FileModeTest, ModeOfTheFirstLine) {
  struct Case {
    std::string line;
    std::string mode;
  };
  // The rows that expect "" include near misses: "pythonic" and "python3.x" begin like a known
  // interpreter but do not end in a version, and env stands with no program after it.
  const Case cases[] = {
      {"#!/bin/sh", code(CodeSyntax::kShell)},
      {"#! /bin/bash -e", code(CodeSyntax::kShell)},
      {"#!/usr/bin/env python3", code(CodeSyntax::kPython)},
      {"#!/usr/bin/env -S python3.11 -u", code(CodeSyntax::kPython)},
      {"#!/usr/bin/perl -w", code(CodeSyntax::kHash)},
      {"#!/usr/bin/env node", code(CodeSyntax::kCLike)},
      {"#!/usr/bin/make -f", code(CodeSyntax::kHash)},
      {"#!/usr/bin/env lua5.4", code(CodeSyntax::kLua)},
      {"#!/usr/bin/awk -f", code(CodeSyntax::kHash)},
      {"#!/usr/bin/unknown", ""},
      {"#!/usr/bin/pythonic", ""},
      {"#!/usr/bin/python3.x", ""},
      {"#!/usr/bin/env", ""},
      {"#!", ""},
      {"# a comment", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    ReadingMode mode;
    const bool told = mode_of_first_line(c.line, &mode);
    EXPECT_EQ(c.mode, told ? shown(mode) : "") << c.line;
  }
  // The name first; the first line for a name that tells nothing; text.
  EXPECT_EQ("markdown", shown(mode_of_file("a.md", "#!/bin/sh\n")));
  // "configure" has no dot and is in no table, so the first line decides; the line after it must
  // not matter.
  EXPECT_EQ(code(CodeSyntax::kShell),
            shown(mode_of_file("configure", "#!/bin/sh\necho\n")));
  EXPECT_EQ("text", shown(mode_of_file("configure", "echo\n")));
}

TEST(FileModeTest, ModeOfAModeOption) {
  struct Case {
    std::string forced;
    std::string path;
    bool standard_input;
    std::string mode;
  };
  const Case cases[] = {
      {"", "a.c", false, code(CodeSyntax::kCLike)},
      {"", "-", true, "text"},
      {"markdown", "notes.txt", false, "markdown"},
      {"markdown", "-", true, "markdown"},
      // Code, with the syntax that the name or the first line tells, or
      // the one of no known language.
      {"code", "notes.txt", false, code(CodeSyntax::kAny)},
      {"code", "main.py", false, code(CodeSyntax::kPython)},
      {"code", "-", true, code(CodeSyntax::kAny)},
      {"html", "main.py", false, "html"},
      // A name that is no mode's is the name's own.
      {"python", "main.py", false, code(CodeSyntax::kPython)},
  };
  for (const Case& c : cases) {
    // The start of the file is empty here, so each result comes from the forced mode and the name.
    EXPECT_EQ(c.mode,
              shown(choose_mode(c.forced, c.path, "", c.standard_input)))
        << c.forced << " " << c.path;
  }
  // The one case where the syntax for a forced "code" has to come from the "#!" line, because the
  // name tells nothing.
  EXPECT_EQ(code(CodeSyntax::kShell),
            shown(choose_mode("code", "configure", "#!/bin/sh\n", false)));
}

}  // namespace
