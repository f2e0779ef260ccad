/*
 * Checks which bytes RegionFilter blanks or keeps and which columns it marks as names of code, and
 * that the cutting of a text into blocks changes neither. Both tests go through one helper, which
 * filters a text, then asks names() about its columns and joins the copy and the marks into one
 * string. The first test compares that string with a fixed one for each case. The second compares
 * two cuttings of the same random text, then holds the copy against the text byte by byte.
 */
#include "spellcheck_list/region_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The filter's copy of `text`, handed over in blocks of `block` bytes,
// and under it a line that marks with '^' each column of a name.
std::string filtered(ReadingMode mode, const std::string& text,
                     std::size_t block = 1 << 20) {
  // A new filter for each call, so that no state of an earlier text reaches this one. `block` must
  // be at least 1, or the loop below would not advance.
  RegionFilter filter;
  filter.start(mode);
  // No text in these tests holds a '?', so a byte that the filter leaves unwritten shows as a
  // difference.
  std::string out(text.size(), '?');
  for (std::size_t i = 0; i < text.size(); i += block) {
    const std::size_t n = std::min(block, text.size() - i);
    filter.filter(text.data() + i, n, out.data() + i);
  }
  std::string marks;
  // holds() forgets the spans before the place asked, so the columns are asked once, in text
  // order, and only after the whole text has been filtered.
  WordPlace place{1, 1};
  for (const char c : text) {
    // A line feed is copied without being asked about, which keeps the marks as long as the text
    // and in step with its lines.
    if (c == '\n') {
      marks += '\n';
      ++place.line;
      place.column = 1;
      continue;
    }
    marks += filter.names().holds(place) ? '^' : ' ';
    ++place.column;
  }
  return out + "|" + marks;
}

ReadingMode code(CodeSyntax syntax) { return {FileMode::kCode, syntax}; }

TEST(RegionFilterTest, WhatEachModeKeeps) {
  // `kept` and `names` hold one character for each byte of `text`, with the line feeds in the same
  // places.
  struct Case {
    ReadingMode mode;
    std::string text;
    std::string kept;   // the copy
    std::string names;  // the columns of names
  };
  const ReadingMode markdown{FileMode::kMarkdown};
  const ReadingMode tex{FileMode::kTex};
  const ReadingMode html{FileMode::kHtml};
  const ReadingMode roff{FileMode::kRoff};
  const Case cases[] = {
      {code(CodeSyntax::kCLike), "int x9_y; // Note\n", "int x  y     Note\n",
       "^^^ ^^^^         \n"},
      {code(CodeSyntax::kCLike), "a/*b*/c\"d\\ne%sf{g}\"",
       "a  b* c d  e  f{g} ", "^     ^         ^  "},
      {code(CodeSyntax::kCLike), "/*/ x */y", "  / x * y", "        ^"},
      {code(CodeSyntax::kCLike), "'it''s' fn<'a>", " it  s  fn  a>",
       "        ^^    "},
      {code(CodeSyntax::kRust), "fn f<'a>(s: &'static str) -> char { 'b' }",
       "fn f  a  s    static str     char    b   ",
       "^^ ^     ^     ^^^^^ ^^^     ^^^^        "},
      {code(CodeSyntax::kPython), "\"\"\"Doc\nmore\"\"\" '' x #c\n",
       "   Doc\nmore       x  c\n", "      \n           ^   \n"},
      {code(CodeSyntax::kPython), "#!/usr/bin/env python\n#c\n",
       "                     \n c\n", "                     \n  \n"},
      {code(CodeSyntax::kShell), "echo $# a#b # c\n", "echo    a b   c\n",
       "^^^^    ^ ^    \n"},
      {code(CodeSyntax::kDashDash), "a-b -- c\nd /* e */",
       "a b    c\nd    e * ", "^ ^     \n^        "},
      {code(CodeSyntax::kLua), "--[[ a\nb ]] c", "     a\nb ]] c",
       "      \n     ^"},
      {code(CodeSyntax::kHaskell), "{- a {- b -} c -} d", "   a {- b -} c -} d",
       "                  ^"},
      {code(CodeSyntax::kLisp), "(a-b ; c\n'd \"e\")", " a b   c\n d  e  ",
       " ^ ^    \n ^     "},
      {code(CodeSyntax::kIni), "; a\nk = v w\n#x", "  a\nk   v w\n x",
       "   \n^      \n  "},
      {code(CodeSyntax::kCss), "a { b: \"c\" } // d", "a   b   c       d",
       "^   ^           ^"},
      {code(CodeSyntax::kJson), "{\"k\": \"v\", \"l\": [\"w\", {\"m\": 1}]}",
       "  k    v    l     w     m       ", "  ^         ^           ^       "},
      {markdown, "---\nk: v\n---\n# T `c` [l](d) <b x>t</b>\n",
       "   \n   v\n   \n# T     [l]         t    \n",
       "   \n    \n   \n                         \n"},
      {markdown, "```\nc\n```\n    d\n\n    e\n- f\n    g\n",
       "   \n \n   \n     \n\n     \n- f\n    g\n",
       "   \n \n   \n     \n\n     \n   \n     \n"},
      {markdown, "[r]: http://x\n<!-- c -->", "[r]          \n     c -- ",
       "             \n          "},
      {tex, "\\emph{a} \\cite{b} $c$ \\[d\\] % e\n",
       "     {a}                      e\n",
       "                               \n"},
      {tex, "\\begin{verbatim}x\\end{verbatim}y \\verb|z| \\href{u}{v}",
       "                               y                  {v}",
       "                                                     "},
      // Math ends at a blank line, however it began.
      {tex, "\\do\\[ \\do\\( a\n\nb", "             \n\nb",
       "             \n\n "},
      {tex, "\\section[s]{t} \\begin{tabular}{ll}u",
       "           {t}                    u",
       "                                   "},
      {html, "<a href=\"x\" title=\"t\">b&amp;c</a><!-- d -->",
       "                   t  b     c         d -- ",
       "                                           "},
      {html, "<script>s</script><style>t</style>u<br/>",
       "                                  u     ",
       "                                        "},
      {roff, ".TH X 1\n.SH Name\n\\fBb\\fR \\(bu c\n.\\\" d\n",
       "       \n    Name\n   b         c\n    d\n",
       "       \n        \n              \n     \n"},
      {roff, ".de M\nx\n..\ny \\s-1z\\s0", "     \n \n  \ny     z   ",
       "     \n \n  \n          "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.kept + "|" + c.names, filtered(c.mode, c.text)) << c.text;
  }
}

// The copy and the names do not depend on how the text is cut into
// blocks, and keep its length and line feeds, whatever the bytes.
TEST(RegionFilterTest, BlocksOfAnySize) {
  // Pieces that open, close or half finish a region, so that joining them at random gives nested,
  // unclosed and broken ones. A piece listed twice, as the single space is, is drawn twice as
  // often.
  const std::vector<std::string> pool = {
      "word",     "Name",   "x_1",       " ",         " ",        "\n",
      "\n\n",     "\t",     "//",        "/*",        "*/",       "#",
      "#!",       "--",     "--[[",      "]]",        "{-",       "-}",
      ";",        "\"",     "'",         "\"\"\"",    "`",        "```",
      "~~~",      "\\",     "\\n",       "%s",        "%(k)s",    "{",
      "}",        "${",     "[",         "](",        ")",        "]:",
      "<",        ">",      "</",        "<!--",      "-->",      "<![CDATA[",
      "]]>",      "&amp;",  "&",         "=",         ":",        ",",
      "$",        "$$",     "\\[",       "\\]",       "\\(",      "\\)",
      "\\begin{", "\\end{", "equation}", "verbatim}", "\\verb|",  "|",
      "%",        ".",      "..",        ".de",       ".TH",      "\\f",
      "\\(",      "\\s-",   "\\*[",      "\\\"",      "<script>", "</script>",
      "alt=",     "title=", "\xc3\xa9",  "\xff",      "---",      "    "};
  // kHash and kAny have no case in the table above; here they are held only to the rules on
  // blocks, length and line feeds.
  const ReadingMode modes[] = {
      {FileMode::kMarkdown},     {FileMode::kTex},
      {FileMode::kHtml},         {FileMode::kRoff},
      code(CodeSyntax::kCLike),  code(CodeSyntax::kCss),
      code(CodeSyntax::kPython), code(CodeSyntax::kShell),
      code(CodeSyntax::kHash),   code(CodeSyntax::kDashDash),
      code(CodeSyntax::kLua),    code(CodeSyntax::kHaskell),
      code(CodeSyntax::kLisp),   code(CodeSyntax::kIni),
      code(CodeSyntax::kJson),   code(CodeSyntax::kAny)};
  // With a fixed seed the same texts and blocks come on each run, so a failure can be repeated.
  // Adding or moving a draw changes the ones after it.
  std::mt19937 rng(22);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // 0 to 199 pieces; with none the text is empty and filtered() returns "|" alone.
    const int pieces = static_cast<int>(rng() % 200);
    for (int i = 0; i < pieces; ++i) text += pool[rng() % pool.size()];
    for (const ReadingMode& mode : modes) {
      // The longest piece has 9 bytes, so a text has at most 199 * 9 = 1791 and the default block
      // takes it in one call.
      const std::string whole = filtered(mode, text);
      // Blocks of 1 to 17 bytes; the shortest cut inside every mark of more than one byte, so the
      // filter's state has to carry over between calls.
      const std::size_t block = 1 + rng() % 17;
      ASSERT_EQ(whole, filtered(mode, text, block))
          << "mode " << static_cast<int>(mode.mode) << " syntax "
          << static_cast<int>(mode.syntax) << " block " << block << ": "
          << text;
      // The copy, the '|' and the marks: 10 bytes of text give 21. This comes before the loop,
      // which indexes the copy.
      ASSERT_EQ(2 * text.size() + 1, whole.size());
      for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte is kept or blanked; line feeds stay.
        ASSERT_TRUE(whole[i] == text[i] || (whole[i] == ' ' && text[i] != '\n'))
            << text;
      }
    }
  }
}

}  // namespace
