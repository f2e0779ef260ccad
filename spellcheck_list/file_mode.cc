/*
 * Chooses how a file is read by matching its name, then its "#!" line, against constant tables
 * searched from the top, where the first row that fits wins. choose_mode is the widest entry: it
 * weighs a mode asked for by name against mode_of_file, which tries mode_of_name before
 * mode_of_first_line. The lookups return false and leave the result untouched when nothing fits,
 * so a caller must test the return before it reads the mode. Nothing here allocates or keeps
 * state; the views passed around point into the caller's text or the tables.
 */
#include "spellcheck_list/file_mode.h"

#include <cstddef>

namespace {

// One row shape serves three tables: `name` is a mode's own name, an extension or a whole file
// name, depending on the table.
struct NamedMode {
  std::string_view name;
  FileMode mode;
  CodeSyntax syntax;
};

// Searched in both directions, by name in parse_mode_name and by mode in mode_name. A FileMode
// added without a row here could not be asked for by name and would be shown as "text".
constexpr NamedMode kModeNames[] = {
    {"text", FileMode::kText, CodeSyntax::kAny},
    {"markdown", FileMode::kMarkdown, CodeSyntax::kAny},
    {"tex", FileMode::kTex, CodeSyntax::kAny},
    {"html", FileMode::kHtml, CodeSyntax::kAny},
    {"roff", FileMode::kRoff, CodeSyntax::kAny},
    {"code", FileMode::kCode, CodeSyntax::kAny},
};

using S = CodeSyntax;
using M = FileMode;

// Extensions (without the dot, compared in any case) and the modes they
// tell.
constexpr NamedMode kExtensions[] = {
    // Prose and markup.
    {"txt", M::kText, S::kAny},
    {"text", M::kText, S::kAny},
    {"md", M::kMarkdown, S::kAny},
    {"markdown", M::kMarkdown, S::kAny},
    {"mdown", M::kMarkdown, S::kAny},
    {"mkd", M::kMarkdown, S::kAny},
    {"mkdn", M::kMarkdown, S::kAny},
    {"mdx", M::kMarkdown, S::kAny},
    {"tex", M::kTex, S::kAny},
    {"ltx", M::kTex, S::kAny},
    {"latex", M::kTex, S::kAny},
    {"sty", M::kTex, S::kAny},
    {"cls", M::kTex, S::kAny},
    {"dtx", M::kTex, S::kAny},
    {"bib", M::kTex, S::kAny},
    {"html", M::kHtml, S::kAny},
    {"htm", M::kHtml, S::kAny},
    {"xhtml", M::kHtml, S::kAny},
    {"shtml", M::kHtml, S::kAny},
    {"xml", M::kHtml, S::kAny},
    {"svg", M::kHtml, S::kAny},
    {"xsl", M::kHtml, S::kAny},
    {"xslt", M::kHtml, S::kAny},
    {"xsd", M::kHtml, S::kAny},
    {"rss", M::kHtml, S::kAny},
    {"atom", M::kHtml, S::kAny},
    {"plist", M::kHtml, S::kAny},
    {"vue", M::kHtml, S::kAny},
    {"docbook", M::kHtml, S::kAny},
    {"1", M::kRoff, S::kAny},
    {"2", M::kRoff, S::kAny},
    {"3", M::kRoff, S::kAny},
    {"4", M::kRoff, S::kAny},
    {"5", M::kRoff, S::kAny},
    {"6", M::kRoff, S::kAny},
    {"7", M::kRoff, S::kAny},
    {"8", M::kRoff, S::kAny},
    {"9", M::kRoff, S::kAny},
    {"man", M::kRoff, S::kAny},
    {"ms", M::kRoff, S::kAny},
    {"me", M::kRoff, S::kAny},
    {"mdoc", M::kRoff, S::kAny},
    {"roff", M::kRoff, S::kAny},
    {"tr", M::kRoff, S::kAny},
    // C-like comments.
    {"c", M::kCode, S::kCLike},
    {"h", M::kCode, S::kCLike},
    {"cc", M::kCode, S::kCLike},
    {"cpp", M::kCode, S::kCLike},
    {"cxx", M::kCode, S::kCLike},
    {"c++", M::kCode, S::kCLike},
    {"hh", M::kCode, S::kCLike},
    {"hpp", M::kCode, S::kCLike},
    {"hxx", M::kCode, S::kCLike},
    {"h++", M::kCode, S::kCLike},
    {"inl", M::kCode, S::kCLike},
    {"ipp", M::kCode, S::kCLike},
    {"tcc", M::kCode, S::kCLike},
    {"m", M::kCode, S::kCLike},
    {"mm", M::kCode, S::kCLike},
    {"cs", M::kCode, S::kCLike},
    {"java", M::kCode, S::kCLike},
    {"js", M::kCode, S::kCLike},
    {"mjs", M::kCode, S::kCLike},
    {"cjs", M::kCode, S::kCLike},
    {"jsx", M::kCode, S::kCLike},
    {"ts", M::kCode, S::kCLike},
    {"tsx", M::kCode, S::kCLike},
    {"mts", M::kCode, S::kCLike},
    {"cts", M::kCode, S::kCLike},
    {"go", M::kCode, S::kCLike},
    {"rs", M::kCode, S::kRust},
    {"swift", M::kCode, S::kCLike},
    {"kt", M::kCode, S::kCLike},
    {"kts", M::kCode, S::kCLike},
    {"scala", M::kCode, S::kCLike},
    {"groovy", M::kCode, S::kCLike},
    {"gradle", M::kCode, S::kCLike},
    {"dart", M::kCode, S::kCLike},
    {"php", M::kCode, S::kCLike},
    {"proto", M::kCode, S::kCLike},
    {"zig", M::kCode, S::kCLike},
    {"d", M::kCode, S::kCLike},
    {"v", M::kCode, S::kCLike},
    {"css", M::kCode, S::kCss},
    {"scss", M::kCode, S::kCLike},
    {"less", M::kCode, S::kCLike},
    // # comments.
    {"py", M::kCode, S::kPython},
    {"pyi", M::kCode, S::kPython},
    {"pyw", M::kCode, S::kPython},
    {"sh", M::kCode, S::kShell},
    {"bash", M::kCode, S::kShell},
    {"zsh", M::kCode, S::kShell},
    {"ksh", M::kCode, S::kShell},
    {"fish", M::kCode, S::kShell},
    {"rb", M::kCode, S::kHash},
    {"rake", M::kCode, S::kHash},
    {"gemspec", M::kCode, S::kHash},
    {"pl", M::kCode, S::kHash},
    {"pm", M::kCode, S::kHash},
    {"t", M::kCode, S::kHash},
    {"r", M::kCode, S::kHash},
    {"mk", M::kCode, S::kHash},
    {"mak", M::kCode, S::kHash},
    {"make", M::kCode, S::kHash},
    {"am", M::kCode, S::kHash},
    {"cmake", M::kCode, S::kHash},
    {"yaml", M::kCode, S::kHash},
    {"yml", M::kCode, S::kHash},
    {"toml", M::kCode, S::kPython},
    {"conf", M::kCode, S::kHash},
    {"cfg", M::kCode, S::kIni},
    {"ini", M::kCode, S::kIni},
    {"desktop", M::kCode, S::kIni},
    {"service", M::kCode, S::kIni},
    {"properties", M::kCode, S::kIni},
    {"dockerfile", M::kCode, S::kHash},
    {"tcl", M::kCode, S::kHash},
    {"awk", M::kCode, S::kHash},
    {"nix", M::kCode, S::kHash},
    {"ps1", M::kCode, S::kHash},
    {"jl", M::kCode, S::kHash},
    {"ex", M::kCode, S::kHash},
    {"exs", M::kCode, S::kHash},
    {"cr", M::kCode, S::kHash},
    {"nim", M::kCode, S::kHash},
    {"coffee", M::kCode, S::kHash},
    // -- comments.
    {"sql", M::kCode, S::kDashDash},
    {"lua", M::kCode, S::kLua},
    {"hs", M::kCode, S::kHaskell},
    {"lhs", M::kCode, S::kHaskell},
    {"elm", M::kCode, S::kHaskell},
    // ; comments.
    {"lisp", M::kCode, S::kLisp},
    {"lsp", M::kCode, S::kLisp},
    {"cl", M::kCode, S::kLisp},
    {"el", M::kCode, S::kLisp},
    {"scm", M::kCode, S::kLisp},
    {"ss", M::kCode, S::kLisp},
    {"rkt", M::kCode, S::kLisp},
    {"clj", M::kCode, S::kLisp},
    {"cljs", M::kCode, S::kLisp},
    {"edn", M::kCode, S::kLisp},
    {"fnl", M::kCode, S::kLisp},
    {"asm", M::kCode, S::kLisp},
    {"s", M::kCode, S::kLisp},
    // Strings and names.
    {"json", M::kCode, S::kJson},
    {"jsonc", M::kCode, S::kCLike},
    {"json5", M::kCode, S::kCLike},
    {"geojson", M::kCode, S::kJson},
    {"ipynb", M::kCode, S::kJson},
    {"webmanifest", M::kCode, S::kJson},
};

// Whole file names (compared exactly) and the modes they tell.
constexpr NamedMode kFileNames[] = {
    {"Makefile", M::kCode, S::kHash},
    {"makefile", M::kCode, S::kHash},
    {"GNUmakefile", M::kCode, S::kHash},
    {"CMakeLists.txt", M::kCode, S::kHash},
    {"Dockerfile", M::kCode, S::kHash},
    {"Containerfile", M::kCode, S::kHash},
    {"Rakefile", M::kCode, S::kHash},
    {"Gemfile", M::kCode, S::kHash},
    {"Vagrantfile", M::kCode, S::kHash},
    {"Podfile", M::kCode, S::kHash},
    {"Brewfile", M::kCode, S::kHash},
    {"Pipfile", M::kCode, S::kHash},
    {"Jenkinsfile", M::kCode, S::kCLike},
    {"BUILD", M::kCode, S::kPython},
    {"WORKSPACE", M::kCode, S::kPython},
    {"SConstruct", M::kCode, S::kPython},
    {"SConscript", M::kCode, S::kPython},
    {"meson.build", M::kCode, S::kHash},
    {"meson_options.txt", M::kCode, S::kHash},
    {"configure.ac", M::kCode, S::kHash},
    {"Kconfig", M::kCode, S::kHash},
    {"CODEOWNERS", M::kCode, S::kHash},
    {".editorconfig", M::kCode, S::kIni},
    {".gitmodules", M::kCode, S::kIni},
    {".gitconfig", M::kCode, S::kIni},
    {".bashrc", M::kCode, S::kShell},
    {".bash_profile", M::kCode, S::kShell},
    {".profile", M::kCode, S::kShell},
    {".zshrc", M::kCode, S::kShell},
    {".emacs", M::kCode, S::kLisp},
    {"PKGBUILD", M::kCode, S::kShell},
    {"APKBUILD", M::kCode, S::kShell},
};

// Interpreters of a "#!" line and the syntax of their scripts.
struct Interpreter {
  // The program's name; with '*' after it, the name and a version.
  std::string_view name;
  // No mode is stored, as a script found by its interpreter is read as code whichever row matches.
  CodeSyntax syntax;
};

// A name without '*' has to match whole, so "bash" does not fall to the "sh" row. "nodejs" needs
// its own row beside "node*", because "js" is not a version.
constexpr Interpreter kInterpreters[] = {
    {"sh", S::kShell},     {"bash", S::kShell},   {"dash", S::kShell},
    {"zsh", S::kShell},    {"ksh", S::kShell},    {"mksh", S::kShell},
    {"ash", S::kShell},    {"fish", S::kShell},   {"python*", S::kPython},
    {"pypy*", S::kPython}, {"perl*", S::kHash},   {"ruby*", S::kHash},
    {"Rscript", S::kHash}, {"tclsh*", S::kHash},  {"wish*", S::kHash},
    {"expect", S::kHash},  {"make", S::kHash},    {"awk", S::kHash},
    {"gawk", S::kHash},    {"mawk", S::kHash},    {"php*", S::kCLike},
    {"node*", S::kCLike},  {"nodejs", S::kCLike}, {"deno", S::kCLike},
    {"bun", S::kCLike},    {"lua*", S::kLua},     {"runhaskell", S::kHaskell},
    {"guile*", S::kLisp},  {"emacs", S::kLisp},   {"sbcl", S::kLisp},
    {"racket", S::kLisp},  {"julia", S::kHash},   {"elixir", S::kHash},
    {"pwsh", S::kHash},
};

// Folds ASCII letters alone, whatever the locale; the bytes of a UTF-8 sequence pass through
// unchanged.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The sizes are compared first, which keeps b[i] in range while the loop runs over `a`.
bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// text[from, from + count), cut at the text's end: string_view::substr
// would throw past it, and the program is built without exceptions.
std::string_view part(std::string_view text, std::size_t from,
                      std::size_t count = std::string_view::npos) {
  // The start is cut before the count, so that text.size() - from cannot wrap around. A count of
  // npos then shrinks to the rest of the text, and a start at or past the end gives an empty view.
  if (from > text.size()) from = text.size();
  if (count > text.size() - from) count = text.size() - from;
  return std::string_view(text.data() + from, count);
}

// A path that ends in '/' gives an empty name, which then matches no row of the tables.
std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : part(path, slash + 1);
}

// Line ends are left out on purpose: next_word skips blanks, and must not step over a line end
// into the following line.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The comparison is exact, so "Markdown" is not a mode's name although extensions are matched in
// any case.
bool parse_mode_name(std::string_view name, FileMode* mode) {
  for (const NamedMode& m : kModeNames) {
    if (m.name == name) {
      *mode = m.mode;
      return true;
    }
  }
  return false;
}

// The result views a string literal and stays valid for the whole run; the last return is reached
// only by a value with no row.
std::string_view mode_name(FileMode mode) {
  for (const NamedMode& m : kModeNames) {
    if (m.mode == mode) return m.name;
  }
  return "text";
}

// Goes from the most telling part of the name to the least: the whole name, then a known stem
// before the first dot, then the extension after the last dot. Folders play no part, so
// "dir.md/file" tells nothing.
bool mode_of_name(std::string_view path, ReadingMode* mode) {
  std::string_view name = base_name(path);
  // "Makefile.in", "config.h.in": the name of what they make.
  if (name.size() > 3 && part(name, name.size() - 3) == ".in") {
    // One ".in" is taken off, which turns "config.h.in" into "config.h" and leads to the row of
    // "h". The size test above keeps a file called just ".in" from becoming an empty name.
    name.remove_suffix(3);
  }
  // Whole names have to come before extensions: "CMakeLists.txt" is code with # comments, but its
  // extension alone would make it text.
  for (const NamedMode& m : kFileNames) {
    if (m.name == name) {
      *mode = {m.mode, m.syntax};
      return true;
    }
  }
  // "Dockerfile.dev", "Makefile.am": a well-known name before the dot.
  const std::size_t first_dot = name.find('.');
  // The first dot is used here, not the last, so that "Dockerfile.dev.old" still gives the stem
  // "Dockerfile". A dot in front would leave an empty stem and is passed over.
  if (first_dot != std::string_view::npos && first_dot > 0) {
    const std::string_view stem = part(name, 0, first_dot);
    if (stem == "Dockerfile" || stem == "Makefile" || stem == "Containerfile") {
      *mode = {M::kCode, S::kHash};
      return true;
    }
  }
  const std::size_t dot = name.rfind('.');
  // A dot at the very start marks a hidden file and not an extension, so ".md" tells no mode;
  // those known by such a name, as ".bashrc", were matched above.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = part(name, dot + 1);
  // "trailing." arrives here with an empty extension, which equals no row and falls through to
  // false.
  for (const NamedMode& m : kExtensions) {
    if (equal_folded(m.name, extension)) {
      *mode = {m.mode, m.syntax};
      return true;
    }
  }
  return false;
}

// The size is tested before the first two bytes are read, so an empty line is refused without
// touching it.
bool mode_of_first_line(std::string_view line, ReadingMode* mode) {
  if (line.size() < 2 || line[0] != '#' || line[1] != '!') return false;
  std::size_t i = 2;
  // Each call moves `i` past one more word and returns it. At the end of the line it returns an
  // empty view, and does so again however often it is called, which is what ends the loop over
  // env's options.
  const auto next_word = [&]() {
    while (i < line.size() && is_blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i]) && line[i] != '\n' &&
           line[i] != '\r') {
      ++i;
    }
    return part(line, start, i - start);
  };
  // For "#!/usr/bin/env -S python3.11 -u" the first word gives "env", the loop passes over "-S",
  // and "python3.11" becomes the program. What follows the program is not read.
  std::string_view program = base_name(next_word());
  if (program == "env") {
    // env's options ("-S", "-i") come before the program.
    do {
      program = next_word();
    } while (!program.empty() && program[0] == '-');
    // The program after env may be a path too, so its folders are taken off as they were for the
    // first word.
    program = base_name(program);
  }
  if (program.empty()) return false;
  for (const Interpreter& in : kInterpreters) {
    // back() needs a name that is not empty, so each row of the table must have one.
    const bool prefix = in.name.back() == '*';
    const std::string_view name =
        prefix ? part(in.name, 0, in.name.size() - 1) : in.name;
    // A name with '*' takes a version after it (python3.11, lua5.4).
    const auto version = [](std::string_view rest) {
      // An empty rest passes, which lets plain "python" match "python*". "python3.11" leaves
      // "3.11" and passes, while "pythonic" leaves "ic" and "python3.x" stops at the 'x'.
      for (const char c : rest) {
        if ((c < '0' || c > '9') && c != '.') return false;
      }
      return true;
    };
    // A program shorter than the name is safe to compare: part() cuts "py" to what it has, and
    // that differs from "python".
    if (prefix ? part(program, 0, name.size()) == name &&
                     version(part(program, name.size()))
               : program == name) {
      *mode = {M::kCode, in.syntax};
      return true;
    }
  }
  return false;
}

// The name outranks the content: "a.md" is Markdown even when it begins with "#!/bin/sh".
ReadingMode mode_of_file(std::string_view path, std::string_view start) {
  ReadingMode mode;
  if (mode_of_name(path, &mode)) return mode;
  // Without a newline `end` is npos, and part() then passes on the whole of `start` as the first
  // line.
  const std::size_t end = start.find('\n');
  if (mode_of_first_line(part(start, 0, end), &mode)) return mode;
  return ReadingMode{};
}

// A forced name that is no mode's, such as "python", is treated as if none were given, and no
// error is told.
ReadingMode choose_mode(std::string_view forced, std::string_view path,
                        std::string_view start, bool standard_input) {
  // Has no value until parse_mode_name succeeds; the test below returns in both cases where it
  // would still be unset.
  FileMode named;
  if (forced.empty() || !parse_mode_name(forced, &named)) {
    // For standard input neither the path nor the first bytes are looked at, so a script piped in
    // is read as text unless a mode is forced.
    return standard_input ? ReadingMode{} : mode_of_file(path, start);
  }
  ReadingMode mode{named, CodeSyntax::kAny};
  // "code" does not say which comments to expect, so the file's own syntax is borrowed: "main.py"
  // gives kPython. "notes.txt" is not code by itself and keeps kAny, as does standard input.
  if (named == FileMode::kCode && !standard_input) {
    const ReadingMode own = mode_of_file(path, start);
    if (own.mode == FileMode::kCode) mode.syntax = own.syntax;
  }
  return mode;
}
