#include "spellcheck_lsp/document_mode.h"

namespace {

// Each language an editor names, with a file name of that language: its
// mode is the one that spellcheck-list gives that name (mode_of_file), so
// that a language and its files are read alike. The names are the
// protocol's languageIds and the file types that Neovim and Emacs send in
// their place; "plaintext" and any name not here leave the choice to the
// document's own name.
struct LanguageName {
  std::string_view language;
  std::string_view file_name;
};
constexpr LanguageName kLanguageNames[] = {
    {"text", "a.txt"},
    {"gitcommit", "a.txt"},
    {"mail", "a.txt"},
    {"markdown", "a.md"},
    {"latex", "a.tex"},
    {"tex", "a.tex"},
    {"plaintex", "a.tex"},
    {"bibtex", "a.bib"},
    {"html", "a.html"},
    {"xml", "a.xml"},
    {"xsl", "a.xsl"},
    {"svg", "a.svg"},
    {"vue", "a.vue"},
    {"groff", "a.roff"},
    {"nroff", "a.roff"},
    {"man", "a.man"},
    {"c", "a.c"},
    {"cpp", "a.cpp"},
    {"objective-c", "a.m"},
    {"objc", "a.m"},
    {"objective-cpp", "a.mm"},
    {"objcpp", "a.mm"},
    {"csharp", "a.cs"},
    {"cs", "a.cs"},
    {"java", "a.java"},
    {"javascript", "a.js"},
    {"javascriptreact", "a.jsx"},
    {"typescript", "a.ts"},
    {"typescriptreact", "a.tsx"},
    {"go", "a.go"},
    {"rust", "a.rs"},
    {"swift", "a.swift"},
    {"kotlin", "a.kt"},
    {"scala", "a.scala"},
    {"groovy", "a.groovy"},
    {"dart", "a.dart"},
    {"php", "a.php"},
    {"proto", "a.proto"},
    {"zig", "a.zig"},
    {"d", "a.d"},
    {"css", "a.css"},
    {"scss", "a.scss"},
    {"less", "a.less"},
    {"python", "a.py"},
    {"shellscript", "a.sh"},
    {"sh", "a.sh"},
    {"bash", "a.sh"},
    {"zsh", "a.zsh"},
    {"fish", "a.fish"},
    {"ruby", "a.rb"},
    {"perl", "a.pl"},
    {"r", "a.r"},
    {"makefile", "Makefile"},
    {"make", "Makefile"},
    {"cmake", "CMakeLists.txt"},
    {"dockerfile", "Dockerfile"},
    {"yaml", "a.yaml"},
    {"toml", "a.toml"},
    {"ini", "a.ini"},
    {"dosini", "a.ini"},
    {"properties", "a.properties"},
    {"tcl", "a.tcl"},
    {"awk", "a.awk"},
    {"nix", "a.nix"},
    {"powershell", "a.ps1"},
    {"julia", "a.jl"},
    {"elixir", "a.ex"},
    {"crystal", "a.cr"},
    {"nim", "a.nim"},
    {"coffeescript", "a.coffee"},
    {"sql", "a.sql"},
    {"lua", "a.lua"},
    {"haskell", "a.hs"},
    {"elm", "a.elm"},
    {"lisp", "a.lisp"},
    {"commonlisp", "a.lisp"},
    {"emacs-lisp", "a.el"},
    {"scheme", "a.scm"},
    {"racket", "a.rkt"},
    {"clojure", "a.clj"},
    {"fennel", "a.fnl"},
    {"json", "a.json"},
    {"jsonc", "a.jsonc"},
    {"json5", "a.json5"},
};

}  // namespace

std::string_view document_mode_name(std::string_view language_id,
                                    std::string_view uri) {
  for (const LanguageName& known : kLanguageNames) {
    if (known.language == language_id) return known.file_name;
  }
  // The URI's last component is the document's name; its escapes do not
  // matter to the extension or the well-known names.
  return uri;
}
