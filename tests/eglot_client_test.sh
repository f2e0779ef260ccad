#!/bin/sh
# Emacs' eglot as a client of spellcheck-lsp (eglot_client_test.el), run
# with emacs --batch on a copy of lsp_client_letter.txt in a git work tree
# of its own, with a home of its own and the dictionary from
# SPELLCHECK_DICT. Fails where Emacs or eglot is not installed (Debian:
# apt-get install emacs-nox elpa-eglot).
#
# Usage: eglot_client_test.sh SOURCE_DIR SPELLCHECK_LSP DICT
set -u
src=$1
server=$2
dict=$3
if ! command -v emacs >/dev/null 2>&1; then
  echo "emacs is not installed (Debian: apt-get install emacs-nox elpa-eglot)" >&2
  exit 1
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$src/tests/lsp_client_letter.txt" "$work/letter.txt" || exit 1
mkdir "$work/home" || exit 1
git init -q "$work" || exit 1
HOME=$work/home SPELLCHECK_DICT=$dict timeout 60 emacs --batch -Q \
  --eval "(dolist (d (file-expand-wildcards \"/usr/share/emacs/site-lisp/elpa/*\")) (add-to-list (quote load-path) d))" \
  -l "$src/tests/eglot_client_test.el" "$server" "$work" 2>&1
