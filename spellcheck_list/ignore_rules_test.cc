/*
 * Checks IgnoreRules by a table: each case loads one ignore file's text, judges one path as a file
 * or a folder, and compares the verdict by its name.
 */
#include "spellcheck_list/ignore_rules.h"

#include <gtest/gtest.h>

namespace {

// Gives verdicts as words, so that a failed case prints `ignored` or `kept` rather than a number.
const char* verdict_name(IgnoreRules::Verdict verdict) {
  switch (verdict) {
    case IgnoreRules::kNoMatch:
      return "none";
    case IgnoreRules::kIgnored:
      return "ignored";
    case IgnoreRules::kKept:
      return "kept";
  }
  return "?";
}

TEST(IgnoreRulesTest, LinesAndVerdicts) {
  struct Case {
    const char* text;  // the ignore file
    const char* path;
    bool folder;
    const char* verdict;
  };
  // The cases with `!keep.o` come in both orders, as only the order of the lines tells `kept` from
  // `ignored` there.
  const Case cases[] = {
      {"*.o\n", "x.o", false, "ignored"},
      {"*.o\n", "src/x.o", false, "ignored"},  // a name at every level
      {"*.o\n", "x.c", false, "none"},
      {"# *.o\n", "x.o", false, "none"},
      {"\\#x\n", "#x", false, "ignored"},
      {"\n\n*.o", "x.o", false, "ignored"},  // no line end at the end
      {"\xEF\xBB\xBF*.o\n", "x.o", false, "ignored"},
      {"*.o  \n", "x.o", false, "ignored"},  // trailing blanks dropped
      {"x\\ \n", "x ", false, "ignored"},    // but for an escaped one
      {"x\\ \n", "x", false, "none"},
      {"*.o\n!keep.o\n", "keep.o", false, "kept"},
      {"!keep.o\n*.o\n", "keep.o", false, "ignored"},  // the last decides
      {"\\!x\n", "!x", false, "ignored"},
      {"build/\n", "build", true, "ignored"},
      {"build/\n", "build", false, "none"},  // folders only
      {"build/\n", "a/build", true, "ignored"},
      {"/build\n", "build", false, "ignored"},
      {"/build\n", "a/build", false, "none"},  // anchored
      {"doc/out\n", "doc/out", false, "ignored"},
      {"doc/out\n", "x/doc/out", false, "none"},
      {"**/out\n", "x/doc/out", false, "ignored"},
      {"doc/**\n", "doc/a/b.txt", false, "ignored"},
      {"/\n", "x", false, "none"},
      {"!\n", "x", false, "none"},
  };
  for (const Case& c : cases) {
    // Made anew for each case: add_text adds to the patterns already held, so a shared object
    // would let earlier cases decide later ones.
    IgnoreRules rules;
    ASSERT_TRUE(rules.add_text(c.text));
    // Compares the characters, not the pointers, and lets the remaining cases run after a
    // mismatch.
    EXPECT_STREQ(c.verdict, verdict_name(rules.judge(c.path, c.folder)))
        << "'" << c.text << "' on " << c.path;
  }
}

}  // namespace
